// Several folio-server processes on one database: an account driven through two of them in
// turn ends as it would on one, resends reach the other process safely, and the same
// purchase and the same daily reward sent to both at once are charged and paid once.

#include <latch>
#include <thread>

#include "tests/gameserver/game_server_fixture.h"
#include "tests/gameserver/server_process.h"

namespace folio::testing {
namespace {

class MultiProcessTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Behind one balancer the servers write the balancer's address into records.
        for (auto& process : processes) {
            process = std::make_unique<ServerProcess>(std::vector<std::string>{
                "--content", (dir / "content").string(), "--db", dbLocation, "--port", "0",
                "--public-url", "http://folio.example/novels"});
            ASSERT_NE(process->port(), 0) << process->firstLine();
        }
    }
    void TearDown() override {
        for (auto& process : processes) {
            if (process) {
                EXPECT_EQ(process->Stop(), 0);
            }
        }
        GameServerTest::TearDown();
    }

    // Sends the following requests to process `index`.
    void Use(size_t index) {
        http = std::make_unique<httplib::Client>("127.0.0.1", processes[index]->port());
    }

    Json Buy(const Json& user) {
        return Call("buy_variant",
                    With(user, {{"novel", "a"}, {"variant", "hat"}, {"page", 5}, {"type", "V"}}));
    }

    // Sign-in, purchase, save and completion, each step and its resend sent to the processes
    // `order` names; what the account ends with.
    Json Story(int device, const std::vector<size_t>& order) {
        size_t step = 0;
        auto next = [&] { Use(order[step++ % order.size()]); };
        Json results = Json::object();
        next();
        const Json user = SignIn(device);
        next();
        const Json chapter = Ok("chapter", With(user, {{"novel", "a"}}));
        const int64_t version = std::stoll(chapter["save_version"].get<std::string>());
        next();
        results["buy"] = Buy(user)["success"];
        next();
        results["buy_resend"] = Buy(user)["success"];
        const Json save = With(user, {{"novel", "a"},
                                      {"page", 3},
                                      {"time", 30},
                                      {"load_time", 2},
                                      {"data", R"({"name":"Mara"})"},
                                      {"save_version", std::to_string(version)}});
        next();
        results["save"] = Ok("save", save);
        next();
        results["save_resend"] = Ok("save", save);
        const Json complete = With(user, {{"novel", "a"},
                                          {"time", 40},
                                          {"data", R"({"name":"Mara"})"},
                                          {"save_version", std::to_string(version + 1)}});
        next();
        results["complete"] = Ok("complete", complete);
        next();
        results["complete_resend"] = Ok("complete", complete);
        next();
        const Json info = Ok("userinfo", With(user));
        results["gems"] = info["gems"];
        results["keys"] = info["keys"];
        next();
        const Json second = Ok("chapter", With(user, {{"novel", "a"}}));
        results["chapter"] = {second["file"], second["parameters"], second["save_version"]};
        return results;
    }

    std::unique_ptr<ServerProcess> processes[2];
};

TEST_F(MultiProcessTest, AnAccountServedInTurnEndsAsOnOneProcess) {
    const Json alone = Story(1, {0});
    const Json inTurn = Story(2, {0, 1});
    EXPECT_EQ(inTurn, alone);
    EXPECT_EQ(inTurn["gems"], 10 - 3 + 5) << inTurn;
    EXPECT_EQ(inTurn["buy_resend"], true);
    EXPECT_EQ(inTurn["save_resend"], inTurn["save"]) << "a resend to the other process";
    EXPECT_EQ(inTurn["complete_resend"], inTurn["complete"]);
}

TEST_F(MultiProcessTest, TheSameRequestAtBothProcessesAtOnceCountsOnce) {
    constexpr int ROUNDS = 12;
    for (int round = 0; round < ROUNDS; ++round) {
        Use(0);
        const Json user = SignIn(100 + round);
        Ok("chapter", With(user, {{"novel", "a"}}));
        // The purchase and the claim, each once to each process, all four released together:
        // a write lost between any two of them shows in the gems.
        const std::pair<std::string, Json> requests[] = {
            {"buy_variant",
             With(user, {{"novel", "a"}, {"variant", "hat"}, {"page", 5}, {"type", "V"}})},
            {"dailyreward_apply", With(user)},
        };
        std::latch start(4);
        Json answers[4];
        std::vector<std::thread> senders;
        for (size_t i = 0; i < 4; ++i) {
            senders.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", processes[i % 2]->port());
                const auto& [name, parameters] = requests[i / 2];
                const std::string url =
                    Server::BuildRequestUrl("/novels/request.php", "0.1.0", name, parameters);
                start.arrive_and_wait();
                auto result = client.Get(url.c_str());
                answers[i] = result ? Json::parse(result->body) : Json();
            });
        }
        for (auto& sender : senders) {
            sender.join();
        }
        for (const Json& answer : answers) {
            EXPECT_EQ(answer["success"], true) << "round " << round << ": " << answer;
        }
        EXPECT_EQ(Gems(user), 10 - 3 + 1) << "round " << round << ": charged once, paid once";
    }
}

}  // namespace
}  // namespace folio::testing
