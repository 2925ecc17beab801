#pragma once
// The tween engine in one include: eases, tweens, sequences, the engine and
// the shortcuts.
#include "engine/tween/Ease.h"
#include "engine/tween/MotionTweens.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEngine.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/tween/ValueTween.h"
