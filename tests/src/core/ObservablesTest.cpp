#include "support/framework/FrameworkFixture.h"

#include "core/LogUtils.h"
#include "core/Observables.h"
#include "resources/CachedResource.h"

using namespace Client::Library;
using Client::Library::VESKUtility::LogUtils;
using engine::LogLevel;
using vesk::testing::FrameworkTest;

namespace {
class ObservablesTest : public FrameworkTest {};
}

TEST_F(ObservablesTest, ThrowReportsErrorOnceAndDisposeRunsAction) {
    int disposed = 0, nexts = 0, completes = 0;
    std::vector<std::string> errors;
    StringObservable obs(ConcreteObservable<std::string>::Throw("x", [&] { ++disposed; }));
    auto handle = obs.Subscribe([&](const std::string&) { ++nexts; }, [&] { ++completes; },
                                [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(errors, std::vector<std::string>{"x"});
    EXPECT_EQ(nexts, 0);
    EXPECT_EQ(completes, 0);
    handle.Dispose();
    handle.Dispose();
    EXPECT_EQ(disposed, 1);
}

TEST_F(ObservablesTest, TypedSubscribeForwardsValuesAndMissingCallbacksAreIgnored) {
    engine::rx::Subject<float> subject;
    FloatObservable obs(subject.asObservable());
    std::vector<float> got;
    bool done = false;
    auto h = obs.Subscribe([&](float v) { got.push_back(v); }, [&] { done = true; }, nullptr);
    BoolObservable silent(engine::rx::Observable<bool>::just(true));
    silent.Subscribe(nullptr, nullptr, nullptr); // nothing to call, nothing breaks
    subject.onNext(1.5f);
    subject.onNext(2.5f);
    h.Dispose();
    subject.onNext(9.0f);
    EXPECT_EQ(got, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_FALSE(done);
    auto h2 = obs.Subscribe(
        nullptr, [&] { done = true; }, nullptr);
    subject.onCompleted();
    EXPECT_TRUE(done);
}

TEST_F(ObservablesTest, RxOperators) {
    auto src = engine::rx::Observable<int>::create([](engine::rx::Observer<int> o) {
        for (int i = 1; i <= 5; ++i) o.onNext(i);
        o.onCompleted();
        return engine::rx::Disposable::empty();
    });
    std::vector<std::string> out;
    src.where([](const int& v) { return v % 2 == 1; })
        .select<std::string>([](const int& v) { return std::to_string(v * 10); })
        .subscribe([&](const std::string& s) { out.push_back(s); });
    EXPECT_EQ(out, (std::vector<std::string>{"10", "30", "50"}));
    int first = 0, completed = 0;
    src.first().subscribe([&](const int& v) { first = v; }, nullptr, [&] { ++completed; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(completed, 1);
    std::string err;
    engine::rx::Observable<int>::empty().first().subscribe(nullptr, [&](std::exception_ptr e) {
        err = engine::rx::errorMessage(e);
    });
    EXPECT_EQ(err, "Sequence contains no elements.");
    // An error or completion ends the stream: nothing gets through after it.
    engine::rx::Subject<int> s;
    int n = 0, errs = 0;
    s.subscribe({[&](const int&) { ++n; }, [&](std::exception_ptr) { ++errs; }, nullptr});
    s.onError(std::make_exception_ptr(std::runtime_error("e")));
    s.onNext(1);
    s.onError(std::make_exception_ptr(std::runtime_error("e2")));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(errs, 1);
}

TEST_F(ObservablesTest, ObjectPoolIsFifoPerKeyAndNeverCreates) {
    ObjectPool<std::string, std::shared_ptr<int>> pool;
    EXPECT_EQ(pool.Get("k"), nullptr);
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    pool.Recycle("k", a);
    pool.Recycle("k", b);
    EXPECT_EQ(pool.Get("other"), nullptr);
    EXPECT_EQ(pool.Get("k"), a);
    EXPECT_EQ(pool.Get("k"), b);
    EXPECT_EQ(pool.Get("k"), nullptr);
    pool.Recycle("k", a);
    pool.Clear();
    EXPECT_EQ(pool.Get("k"), nullptr);
    EXPECT_EQ(*a, 1) << "clearing does not destroy the objects";
}

TEST_F(ObservablesTest, MultiKeyDictionaryIndexerAddsContainsKeyDoesNot) {
    MultiKeyDictionary<std::string, int, std::string> d;
    EXPECT_FALSE(d.ContainsKey("a", 1));
    EXPECT_EQ(d.size(), 0u);
    EXPECT_TRUE(d["a"].empty());
    EXPECT_EQ(d.size(), 1u);
    d["a"][1] = "x";
    EXPECT_TRUE(d.ContainsKey("a", 1));
    EXPECT_FALSE(d.ContainsKey("a", 2));
}

TEST_F(ObservablesTest, ContainersKeepInsertionOrder) {
    MultiKeyDictionary<std::string, int, std::string> d;
    d["zeta"][3] = "z3";
    d["alpha"][1] = "a1";
    d["zeta"][1] = "z1";
    d["mid"];
    d["zeta"][2] = "z2";
    std::vector<std::string> outer;
    for (auto& [k, inner] : d) outer.push_back(k);
    EXPECT_EQ(outer, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    std::vector<int> inner;
    for (auto& [k, v] : d["zeta"]) inner.push_back(k);
    EXPECT_EQ(inner, (std::vector<int>{3, 1, 2}));
    d.erase("zeta");
    d["beta"][0] = "b";
    outer.clear();
    for (auto& [k, v] : d) outer.push_back(k);
    EXPECT_EQ(outer, (std::vector<std::string>{"alpha", "mid", "beta"}));

    // The pool lets go of its queues in the order the keys first came.
    struct Tracker {
        Tracker(std::vector<std::string>* t, std::string k) : trace(t), key(std::move(k)) {}
        ~Tracker() { trace->push_back(key); }
        std::vector<std::string>* trace;
        std::string key;
    };
    std::vector<std::string> dropped;
    ObjectPool<std::string, std::shared_ptr<Tracker>> pool;
    for (const char* key : {"walls", "doors", "roofs"}) pool.Recycle(key, std::make_shared<Tracker>(&dropped, key));
    pool.Clear();
    EXPECT_EQ(dropped, (std::vector<std::string>{"walls", "doors", "roofs"}));
}

TEST_F(ObservablesTest, LogUtilsWritesOnlyErrorsAndExceptions) {
    LogUtils::Log("quiet");
    LogUtils::Log("Mod", 1);
    LogUtils::LogFormat("x {0}", 1);
    LogUtils::LogWarning("quiet");
    LogUtils::LogWarningFormat("w {0}", 2);
    LogUtils::Assert(false, "quiet");
    EXPECT_TRUE(m_log->entries().empty());
    LogUtils::LogError("AssetManager", "x");
    LogUtils::LogErrorFormat("a {0}", 5);
    LogUtils::LogError(3.5);
    LogUtils::LogErrorFormat("broken {1}", 5);
    LogUtils::LogException(std::runtime_error("boom"));
    auto errors = m_log->messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "#AssetManager# x");
    EXPECT_EQ(errors[1], "a 5");
    EXPECT_EQ(errors[2], "3.5");
    EXPECT_NE(errors[3].find("broken {1}"), std::string::npos);
    auto all = m_log->entries();
    EXPECT_EQ(all.back().level, LogLevel::Exception);
    EXPECT_EQ(all.back().message, "boom");
    EXPECT_EQ(all.back().exceptionType, "std::runtime_error");
}

TEST_F(ObservablesTest, CachedResourceGroups) {
    CachedResource<int> r(7, "ui");
    r.AddGroup("ui");
    EXPECT_EQ(r.GroupNames().size(), 1u);
    r.AddGroup("UI"); // case matters
    EXPECT_EQ(r.GroupNames().size(), 2u);
    r.RemoveGroup("missing");
    r.RemoveGroup("ui");
    EXPECT_TRUE(r.IsReferenced());
    EXPECT_FALSE(r.IsHaveGroup("ui"));
    r.RemoveGroup("UI");
    EXPECT_FALSE(r.IsReferenced());
    EXPECT_EQ(r.Resource(), 7);
}
