/*
 * Checks how the sign-in manager brings a provider's answers, which come from other threads, to
 * the thread that ticks the frame loop. Run() starts a sign-in and ticks the loop until the result
 * arrives. The key-value store carries the refresh token between sign-ins: a success can replace
 * it, and a refusal or a sign-out removes it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/frame_loop.h"
#include "services/services_auth_manager.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace folio {
namespace {

// Answers every sign-in from a thread of its own, as real providers do.
class ThreadedProvider final : public Platform::IAccountProvider {
public:
    // Destroying a std::thread that is still joinable ends the process, and the workers read
    // `next` through `this`, so they are joined before any member goes.
    ~ThreadedProvider() override {
        for (auto& worker : workers) {
            worker.join();
        }
    }
    void Configure(const Platform::AccountConfig& config) override {
        ++configures;
        clientId = config.webClientId;
    }
    void SignInSilently(std::optional<std::string> refreshToken, Done done) override {
        silentToken = refreshToken;
        Answer(std::move(done));
    }
    void SignInInteractive(Done done) override { Answer(std::move(done)); }
    // A missing token is recorded as an empty string, so the call itself still leaves an entry.
    void SignOut(std::optional<std::string> refreshToken) override { signedOut.push_back(refreshToken.value_or("")); }

    void Answer(Done done) {
        // The callback is moved into the thread because the sign-in call returns before it is
        // used. `next` is read there without a lock, so a test must set it before signing in and
        // leave it alone until the result is in.
        workers.emplace_back([this, done = std::move(done)] { done(next); });
    }

    Platform::AccountSignIn next;
    int configures = 0;
    std::string clientId;
    std::optional<std::string> silentToken;
    std::vector<std::string> signedOut;
    std::vector<std::thread> workers;
};

class ServicesAuthManagerTest : public ::testing::Test {
protected:
    Platform::SignInResult Run(bool interactive) {
        std::optional<Platform::SignInResult> result;
        // The thread that calls Run() also ticks the loop, so comparing ids in the callback proves
        // that the result left the worker thread.
        const auto mainThread = std::this_thread::get_id();
        auto done = [&](const Platform::SignInResult& value) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            result = value;
        };
        interactive ? manager.LoginGoogle(done) : manager.AuthGoogle(done);
        // However fast the worker answers, the result has to wait for a Tick(), so nothing can
        // have arrived yet.
        EXPECT_FALSE(result) << "never inside the call";
        EXPECT_TRUE(testing::StepUntil([&] { return result.has_value(); }, [&] {
            loop.Tick(1.0f / 60.0f);
            testing::BriefPause();
        }));
        // If no result came, the expectation above has already failed, and the default value
        // spares callers an empty optional.
        return result.value_or(Platform::SignInResult{});
    }

    // Passing no refresh token models a sign-in that succeeds without issuing a new one.
    static Platform::AccountSignIn Success(std::optional<std::string> refresh) {
        Platform::AccountSignIn result;
        result.success = true;
        result.userId = "g-42";
        result.idToken = "a.b.c";
        result.displayName = "Ann Reader";
        result.email = "ann@example.org";
        result.refreshToken = std::move(refresh);
        return result;
    }

    // The manager is given the provider and the store, so it is declared last: built after them
    // and destroyed before them.
    Engine::FrameLoop loop;
    testing::MemoryKeyValueStore store;
    ThreadedProvider provider;
    Common::ServicesAuthManager manager{&provider, store, "folio-reader"};
};

TEST_F(ServicesAuthManagerTest, ResultsArriveOnTheMainThreadAndTheRefreshTokenIsKept) {
    provider.next = Success("refresh-1");
    const auto first = Run(true);
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.id, "g-42");
    EXPECT_EQ(first.idToken, "a.b.c");
    EXPECT_EQ(first.userInfo, (Json{{"name", "Ann Reader"}, {"email", "ann@example.org"}}));
    EXPECT_EQ(store.GetString(Common::ServicesAuthManager::REFRESH_TOKEN_PREFS), "refresh-1");

    provider.next = Success("refresh-2");
    EXPECT_TRUE(Run(false).success);
    // The silent sign-in was handed the token kept by the interactive one, and its answer then
    // replaced that token in the store.
    EXPECT_EQ(provider.silentToken, "refresh-1");
    EXPECT_EQ(store.GetString(Common::ServicesAuthManager::REFRESH_TOKEN_PREFS), "refresh-2") << "rotated";
    // Two sign-ins have run by now, but the provider was configured once.
    EXPECT_EQ(provider.configures, 1);
    EXPECT_EQ(provider.clientId, "folio-reader");

    Platform::AccountSignIn refused;
    refused.error = "invalid_grant";
    refused.status = 400;
    // Marks the token itself as refused, after which the manager deletes it instead of offering it
    // again.
    refused.refreshTokenRefused = true;
    provider.next = refused;
    EXPECT_FALSE(Run(false).success);
    EXPECT_FALSE(store.HasKey(Common::ServicesAuthManager::REFRESH_TOKEN_PREFS));
}

TEST_F(ServicesAuthManagerTest, OnlyTheInteractiveSignInLogsItsFailureWithTheStatus) {
    Platform::AccountSignIn denied;
    denied.error = "access_denied";
    denied.status = 403;
    provider.next = denied;
    {
        testing::LogCapture log;
        const auto result = Run(false);
        EXPECT_FALSE(result.success);
        EXPECT_FALSE(result.id);
        EXPECT_TRUE(result.userInfo.is_null());
        // A silent attempt may fail without the user having asked for anything, so it leaves no
        // error in the log.
        EXPECT_TRUE(log.Errors().empty());
    }
    // A new capture, opened after the silent attempt, so that the exact comparison below sees the
    // interactive failure alone.
    testing::LogCapture log;
    EXPECT_FALSE(Run(true).success);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Sign-in failed: access_denied (status 403)"});
}

TEST_F(ServicesAuthManagerTest, SigningOutForgetsAndRevokesTheRefreshToken) {
    store.SetString(Common::ServicesAuthManager::REFRESH_TOKEN_PREFS, "refresh-9");
    manager.SignOut();
    EXPECT_FALSE(store.HasKey(Common::ServicesAuthManager::REFRESH_TOKEN_PREFS));
    // The token is removed from the store and also passed to the provider, which needs it to
    // revoke it.
    EXPECT_EQ(provider.signedOut, std::vector<std::string>{"refresh-9"});

    // The interactive sign-in starts from a signed-out provider.
    store.SetString(Common::ServicesAuthManager::REFRESH_TOKEN_PREFS, "refresh-10");
    provider.next = Success(std::nullopt);
    EXPECT_TRUE(Run(true).success);
    // The answer carried no new token, so "refresh-10" can only come from the sign-out that
    // LoginGoogle() makes first.
    EXPECT_EQ(provider.signedOut, (std::vector<std::string>{"refresh-9", "refresh-10"}));
}

TEST(ServicesAuthManagerUnavailableTest, WithoutAProviderEverySignInFails) {
    Engine::FrameLoop loop;
    testing::MemoryKeyValueStore store;
    Common::ServicesAuthManager manager(nullptr, store, "");
    // Optional, so that a callback that never ran differs from one that reported failure.
    std::optional<bool> result;
    manager.AuthGoogle([&](const Platform::SignInResult& value) { result = value.success; });
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(result, false);
    EXPECT_FALSE(manager.available());
}

}  // namespace
}  // namespace folio
