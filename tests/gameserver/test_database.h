#pragma once
// The database the game-server tests run on. By default each test gets an SQLite file in its
// temporary folder; with FOLIO_TEST_DATABASE=postgresql each gets a fresh database on a
// PostgreSQL cluster that this test program starts on a free loopback port the first time one
// is asked for, and stops when the program ends.

#include <filesystem>
#include <optional>
#include <string>

namespace folio::testing {

bool TestsUsePostgres();

struct TestDatabase {
    std::string location;    // an SQLite file or a PostgreSQL URL
    std::string skipReason;  // set when the database cannot be had
};

// A new, empty database for one test.
TestDatabase NewTestDatabase(const std::filesystem::path& dir);
// A new database on the tests' PostgreSQL cluster, whatever the default back end.
TestDatabase NewPostgresDatabase();

// Runs fixed administrative SQL on the cluster's "postgres" database (CREATE DATABASE, ...).
void PostgresAdmin(const std::string& sql);

}  // namespace folio::testing
