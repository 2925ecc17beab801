#include "net/HandshakeTexts.h"

#include "core/LogUtils.h"
#include "net/HttpClientContext.h"

#include "engine/core/Utf16.h"

#include <stdexcept>

namespace Client::Library {

namespace {
void Check(const std::string& text, std::size_t length, const char* setting) {
    if (!HandshakeTexts::HasLength(text, length))
        throw std::invalid_argument(std::string("HandshakeTexts: the setting ") + setting + " must be " +
                                    std::to_string(length) + " characters long");
}

std::string Configured(const char* setting, std::size_t length, const char* fallback) {
    std::optional<std::string> value;
    try {
        value = HttpClientContext::ConfigText(setting);
    } catch (const std::exception&) {
        VESKUtility::LogUtils::LogError(std::string("HttpBehaviour: the setting ") + setting +
                                        " is not a text; the default is used");
        return fallback;
    }
    if (!value) return fallback;
    if (!HandshakeTexts::HasLength(*value, length)) {
        VESKUtility::LogUtils::LogError(std::string("HttpBehaviour: the setting ") + setting + " must be " +
                                        std::to_string(length) + " characters long; the default is used");
        return fallback;
    }
    return *value;
}
} // namespace

bool HandshakeTexts::HasLength(const std::string& text, std::size_t length) {
    return engine::utf16Length(text) == length;
}

void HandshakeTexts::Validate() const {
    Check(connectKey, CONNECT_KEY_LENGTH, CONNECT_KEY_SETTING);
    Check(keySalt, SALT_LENGTH, KEY_SALT_SETTING);
    Check(ivSalt, SALT_LENGTH, IV_SALT_SETTING);
    Check(certificate, CERTIFICATE_LENGTH, CERTIFICATE_SETTING);
}

HandshakeTexts HandshakeTexts::FromConfiguration() {
    HandshakeTexts t;
    t.connectKey = Configured(CONNECT_KEY_SETTING, CONNECT_KEY_LENGTH, DEFAULT_CONNECT_KEY);
    t.keySalt = Configured(KEY_SALT_SETTING, SALT_LENGTH, DEFAULT_KEY_SALT);
    t.ivSalt = Configured(IV_SALT_SETTING, SALT_LENGTH, DEFAULT_IV_SALT);
    t.certificate = Configured(CERTIFICATE_SETTING, CERTIFICATE_LENGTH, DEFAULT_CERTIFICATE);
    return t;
}

} // namespace Client::Library
