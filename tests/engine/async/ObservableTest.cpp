#include "engine/async/Observable.h"

#include "support/engine/EngineFixture.h"

#include <memory>
#include <vector>

using namespace engine::rx;

namespace {

class ObservableTest : public vesk::testing::EngineTest {};

// Something the subscriber's callback holds: it must go away with the
// subscription once nothing can deliver to it any more.
struct Held {
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
};

TEST_F(ObservableTest, FirstOfASourceThatNeverEndsLeaksNothingWhenItsHandleIsDropped) {
    Held h;
    {
        auto silent = Observable<int>::create([](Observer<int>) { return Disposable::empty(); });
        auto token = std::move(h.token);
        silent.first().subscribe([token](const int&) {});
    } // handle dropped without dispose
    EXPECT_TRUE(h.watch.expired());

    Held s;
    {
        Subject<int> subject;
        auto token = std::move(s.token);
        subject.asObservable().first().subscribe([token](const int&) {});
        EXPECT_TRUE(subject.hasObservers());
    } // the subject goes, and with it the last way to reach the subscriber
    EXPECT_TRUE(s.watch.expired());
}

TEST_F(ObservableTest, FirstTakesOneValueCompletesAndLetsGoOfItsSource) {
    Subject<int> subject;
    std::vector<int> got;
    int completed = 0;
    auto handle = subject.asObservable().first().subscribe([&](const int& v) { got.push_back(v); }, nullptr,
                                                           [&] { ++completed; });
    subject.onNext(4);
    subject.onNext(5);
    EXPECT_EQ(got, std::vector<int>{4});
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(subject.hasObservers());

    // Disposed before any value: nothing arrives and the source is left.
    got.clear();
    auto early = subject.asObservable().first().subscribe([&](const int& v) { got.push_back(v); });
    EXPECT_TRUE(subject.hasObservers());
    early.dispose();
    EXPECT_FALSE(subject.hasObservers());
    subject.onNext(6);
    EXPECT_TRUE(got.empty());
}

} // namespace
