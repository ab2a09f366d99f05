// Running folio-server: the database location and its password, a database that cannot be
// reached or is too new, "--check", "/health", a lost connection, request-rate limits and a
// stop on SIGTERM that answers the requests in flight.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "gameserver/database.h"
#include "gameserver/schema.h"
#include "tests/gameserver/game_server_fixture.h"
#include "tests/gameserver/server_process.h"

namespace folio::testing {
namespace {

constexpr const char* PASSWORD = "s3cret-Pw";
// Nothing listens on port 1: the connection is refused at once.
const std::string UNREACHABLE =
    std::string("postgresql://folio:") + PASSWORD + "@127.0.0.1:1/folio";

std::string RunProgram(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    const int raw = pipe ? pclose(pipe) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

TEST(DatabaseLocationTest, PasswordsAreRedacted) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://folio:pw@db.example:5432/folio",
         "postgresql://folio:***@db.example:5432/folio"},
        {"postgres://folio@db.example/folio", "postgres://folio@db.example/folio"},
        {"postgresql://db.example/folio?user=f&password=pw&sslmode=require",
         "postgresql://db.example/folio?user=f&password=***&sslmode=require"},
        {"host=db.example password='p w' dbname=folio",
         "host=db.example password=*** dbname=folio"},
        {"/var/lib/folio/server.db", "/var/lib/folio/server.db"},
    };
    for (const auto& [location, shown] : cases) {
        EXPECT_EQ(GameServer::RedactLocation(location), shown);
    }
    EXPECT_TRUE(GameServer::IsPostgresLocation("postgresql://x/y"));
    EXPECT_TRUE(GameServer::IsPostgresLocation("host=x dbname=y"));
    EXPECT_FALSE(GameServer::IsPostgresLocation("folio-server.db"));
}

TEST(DatabaseLocationTest, AnUnreachableDatabaseStopsTheStartWithoutThePassword) {
    const auto dir = MakeTempDir();
    WriteFiles(dir / "content", SmallContent());
    GameServer::GameServerOptions options;
    options.contentDir = dir / "content";
    options.dbPath = UNREACHABLE;
    try {
        GameServer::GameServer server(options);
        ADD_FAILURE() << "started on an unreachable database";
    } catch (const GameServer::DatabaseError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("folio:***@127.0.0.1:1"), std::string::npos) << message;
        EXPECT_EQ(message.find(PASSWORD), std::string::npos) << message;
    }
    const std::string program = FOLIO_SERVER_PROGRAM;
    const std::string content = (dir / "content").string();
    int status = 0;
    for (const std::string& command :
         {program + " --content " + content + " --db " + UNREACHABLE + " --port 0",
          "FOLIO_DB_URL=" + UNREACHABLE + " " + program + " --content " + content + " --check"}) {
        const std::string output = RunProgram(command, status);
        EXPECT_EQ(status, 1) << command;
        EXPECT_NE(output.find("Cannot connect to the database"), std::string::npos) << output;
        EXPECT_EQ(output.find(PASSWORD), std::string::npos) << output;
    }
    const std::string help =
        RunProgram("FOLIO_DB_URL=" + UNREACHABLE + " " + program + " --help", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("FOLIO_DB_URL"), std::string::npos);
    EXPECT_EQ(help.find(PASSWORD), std::string::npos) << help;
    std::filesystem::remove_all(dir);
}

class OperationsTest : public GameServerTest {
protected:
    // Runs fixed SQL on the test database with a connection of its own.
    void OnDatabase(const std::function<void(GameServer::Database&)>& use) {
        const auto storage = GameServer::OpenStorage({dbLocation, 1});
        use(*storage->Acquire());
    }
    std::string DatabaseName() const { return dbLocation.substr(dbLocation.rfind('/') + 1); }
};

TEST_F(OperationsTest, ADatabaseFromANewerServerIsRefusedNamingBothVersions) {
    server.reset();
    OnDatabase([](GameServer::Database& db) {
        GameServer::Transaction transaction(db);
        db.SchemaVersion();
        db.SetSchemaVersion(GameServer::SCHEMA_VERSION + 1);
        transaction.Commit();
    });
    const std::string expected = "schema " + std::to_string(GameServer::SCHEMA_VERSION + 1) +
                                 ", this server knows " +
                                 std::to_string(GameServer::SCHEMA_VERSION);
    GameServer::GameServerOptions options;
    options.contentDir = dir / "content";
    options.dbPath = dbLocation;
    for (int run = 0; run < 2; ++run) {
        try {
            if (run == 0) {
                GameServer::GameServer refused(options);
            } else {
                GameServer::GameServer::Check(options);
            }
            ADD_FAILURE() << "a newer schema was accepted";
        } catch (const GameServer::DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
        }
    }
}

TEST_F(OperationsTest, ServersStartingTogetherOnAnEmptyDatabaseMakeTheSchemaOnce) {
    std::filesystem::create_directories(dir / "fresh");
    const TestDatabase fresh = NewTestDatabase(dir / "fresh");
    ASSERT_TRUE(fresh.skipReason.empty()) << fresh.skipReason;
    GameServer::GameServerOptions options;
    options.contentDir = dir / "content";
    options.dbPath = fresh.location;
    std::vector<std::future<std::string>> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(std::async(std::launch::async, [&options] {
            try {
                GameServer::GameServer started(options);
                return std::string();
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        }));
    }
    for (auto& start : starts) {
        EXPECT_EQ(start.get(), "");
    }
    const auto storage = GameServer::OpenStorage({fresh.location, 1});
    EXPECT_EQ(GameServer::CheckSchema(*storage->Acquire()), GameServer::SCHEMA_VERSION);
}

TEST_F(OperationsTest, CheckAndHealthSayTheDatabaseAnswers) {
    int status = 0;
    const std::string output =
        RunProgram(std::string(FOLIO_SERVER_PROGRAM) + " --check --content " +
                       (dir / "content").string() + " --db '" + dbLocation + "'",
                   status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("2 novels"), std::string::npos) << output;
    EXPECT_NE(output.find("schema " + std::to_string(GameServer::SCHEMA_VERSION)),
              std::string::npos)
        << output;
    const auto health = Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

TEST_F(OperationsTest, RequestRatesAreLimitedPerAccountAndPerAddress) {
    configure = [](GameServer::GameServerOptions& options) {
        options.accountLimit = {1, 3};
        options.addressLimit = {1, 8};
    };
    StartServer();
    const Json user = SignIn(1);
    for (int i = 0; i < 3; ++i) {
        Ok("userinfo", With(user));
    }
    const Json refused = Refused("userinfo", With(user));
    EXPECT_EQ(refused["code"], 2);
    EXPECT_NE(refused["message"].get<std::string>().find("Too many requests"), std::string::npos);
    // Another account has its own allowance; a second refills one request.
    Ok("userinfo", With(SignIn(2)));
    clock.Advance(std::chrono::seconds(1));
    Ok("userinfo", With(user));
    // Eight requests and a second's refill later, the address has one left: the sign-in.
    EXPECT_EQ(Refused("userinfo", With(SignIn(3)))["code"], 2);
}

TEST_F(OperationsTest, BehindABalancerTheForwardedAddressIsLimited) {
    for (const bool trusted : {false, true}) {
        configure = [trusted](GameServer::GameServerOptions& options) {
            options.addressLimit = {1, 2};
            options.trustForwardedFor = trusted;
        };
        StartServer();
        const std::string url =
            Server::BuildRequestUrl("/novels/request.php", "0.1.0", "loadimg", Json::object());
        auto succeeds = [&](const char* forwarded) {
            auto result = http->Get(url.c_str(), {{"X-Forwarded-For", forwarded}});
            return result && Json::parse(result->body)["success"] == true;
        };
        EXPECT_TRUE(succeeds("203.0.113.9, 10.0.0.1"));
        EXPECT_TRUE(succeeds("10.0.0.1"));
        EXPECT_FALSE(succeeds("10.0.0.1")) << "the third request of one address";
        // Only the balancer's own entry counts: what the client wrote before it is ignored.
        EXPECT_EQ(succeeds("10.0.0.1, 10.0.0.2"), trusted) << "another client, trusted " << trusted;
    }
}

TEST_F(OperationsTest, ALostConnectionFailsOneRequestAndTheNextReconnects) {
    if (!TestsUsePostgres()) {
        GTEST_SKIP() << "an SQLite file cannot lose its connection";
    }
    const Json user = SignIn(1);
    PostgresAdmin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                  DatabaseName() + "'");
    EXPECT_EQ(Refused("userinfo", With(user))["code"], 1);
    EXPECT_EQ(Ok("userinfo", With(user))["gems"], 10);

    // A database that refuses connections fails the health check until it is back.
    PostgresAdmin("ALTER DATABASE " + DatabaseName() + " ALLOW_CONNECTIONS false");
    PostgresAdmin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                  DatabaseName() + "'");
    auto health = Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_EQ(Refused("userinfo", With(user))["code"], 1);
    PostgresAdmin("ALTER DATABASE " + DatabaseName() + " ALLOW_CONNECTIONS true");
    health = Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(Ok("userinfo", With(user))["gems"], 10);
}

TEST_F(OperationsTest, SigtermAnswersTheRequestsInFlightBeforeExiting) {
    if (!TestsUsePostgres()) {
        GTEST_SKIP() << "needs PostgreSQL to see a request waiting inside the server";
    }
    const Json user = SignIn(1);
    ServerProcess process(
        {"--content", (dir / "content").string(), "--db", dbLocation, "--port", "0"});
    ASSERT_NE(process.port(), 0) << process.firstLine();
    // The test holds the account's row, so the request waits inside the server for it.
    const auto storage = GameServer::OpenStorage({dbLocation, 2});
    GameServer::Lease holder = storage->Acquire();
    auto transaction = std::make_unique<GameServer::Transaction>(*holder);
    holder->LockAccount(std::stoll(user["uid"].get<std::string>()));
    auto answer = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", process.port());
        auto result = client.Get(
            Server::BuildRequestUrl("/novels/request.php", "0.1.0", "userinfo", With(user))
                .c_str());
        return result ? Json::parse(result->body) : Json();
    });
    GameServer::Lease watcher = storage->Acquire();
    auto waiting = [&] {
        GameServer::Statement query = watcher->Prepare(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
            "wait_event_type = 'Lock'");
        return query.Step() && query.Int(0) > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!waiting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(waiting()) << "the request never reached the lock";
    kill(process.pid(), SIGTERM);
    // Once it stops listening the server is stopping; then the lock is let go.
    auto listening = [&] {
        httplib::Client probe("127.0.0.1", process.port());
        probe.set_connection_timeout(1);
        return static_cast<bool>(probe.Get("/health"));
    };
    while (listening() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    transaction.reset();
    const Json envelope = answer.get();
    EXPECT_EQ(envelope["success"], true) << envelope;
    EXPECT_EQ(process.Wait(), 0);
}

}  // namespace
}  // namespace folio::testing
