/*
 * Parses the command line and does one job per run. With no subcommand it serves until stopped,
 * init fills a folder, and the other subcommands open the account database, make one change or
 * print one listing, and exit. init is handled before any configuration is loaded, because it is
 * what makes one; everything after it needs --config. The exit status is 0 on success, 1 when the
 * job fails and 2 when --config is missing, while parse errors leave with CLI11's own codes.
 */
#include <CLI/CLI.hpp>

#include <iostream>

#include "server/api/Clock.h"
#include "server/api/ServerConfig.h"
#include "server/app/AdminCommands.h"
#include "server/app/InitCommand.h"
#include "server/app/ServerApp.h"
#include "server/db/SqlAccountStore.h"

using namespace tp::server;

int main(int argc, char** argv) {
    CLI::App app{"teenpatti-server: the Teen Patti game server (HTTPS lobby API and asset folder)"};
    std::string configFile;
    app.add_option("--config", configFile, "server.conf to serve or to work on");

    auto* init = app.add_subcommand("init", "make keys, certificates and configuration files in DIR (keeps existing)");
    std::string initDir;
    std::uint16_t initPort = 8443;
    init->add_option("DIR", initDir, "folder for the server's files")->required();
    auto* portOption = init->add_option("--port", initPort, "API port (the table servers take the next ones)");
    std::string initAssets;
    init->add_option("--assets", initAssets, "an existing folder of pictures and bundles to serve");

    auto* maintenance = app.add_subcommand("maintenance", "put the server in or out of maintenance");
    std::string state;
    std::int64_t seconds = 0;
    maintenance->add_option("STATE", state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    maintenance->add_option("--seconds", seconds, "length of the maintenance");

    // One variable serves five subcommands. That works because at most one subcommand is accepted
    // per run, so only one of them can fill it.
    std::string accountId;
    auto* block = app.add_subcommand("block", "block an account (player id or uid)");
    block->add_option("ID", accountId)->required();
    auto* unblock = app.add_subcommand("unblock", "unblock an account (player id or uid)");
    unblock->add_option("ID", accountId)->required();
    auto* signOut = app.add_subcommand("sign-out", "end an account's sessions on every device (player id or uid)");
    signOut->add_option("ID", accountId)->required();
    auto* grant = app.add_subcommand("grant", "add chips (negative: take) to an account");
    std::int64_t chips = 0, credits = 0;
    grant->add_option("ID", accountId)->required();
    grant->add_option("CHIPS", chips)->required();
    grant->add_option("--credits", credits, "force-side-show credits to add");
    auto* tables = app.add_subcommand("tables", "list the open tables");
    auto* account = app.add_subcommand("account", "show an account");
    account->add_option("ID", accountId)->required();
    // Zero subcommands is allowed on purpose: it means serve.
    app.require_subcommand(0, 1);

    // On a bad command line, and also for --help, the macro prints and returns from main here, so
    // nothing below sees half-parsed values.
    CLI11_PARSE(app, argc, argv);

    std::string error;
    if (init->parsed()) {
        // The optional tells Run whether a port was typed. Without --port it stays empty, which a
        // plain 8443 could not express.
        std::optional<std::uint16_t> port;
        if (portOption->count()) port = initPort;
        if (!InitCommand::Run(initDir, port, std::cout, &error, initAssets)) {
            std::cerr << "init failed: " << error << "\n";
            return 1;
        }
        return 0;
    }
    if (configFile.empty()) {
        std::cerr << "--config FILE is needed (make one with: teenpatti-server init DIR)\n" << app.help();
        return 2;
    }
    auto loaded = ServerConfig::Load(configFile);
    if (!loaded.config) {
        std::cerr << configFile << ": " << loaded.error << "\n";
        return 1;
    }
    const ServerConfig& config = *loaded.config;

    if (app.get_subcommands().empty()) {
        auto server = ServerApp::Create(config, {}, &error);
        if (!server) {
            std::cerr << "cannot start: " << error << "\n";
            return 1;
        }
        server->Run();
        return 0;
    }

    // The remaining commands work on the database itself and start no listener, so they run
    // whether or not a server is up.
    auto store = SqlAccountStore::Open(config.DatabaseLocation(), &error);
    if (!store) {
        std::cerr << "cannot open the database: " << error << "\n";
        return 1;
    }
    AdminCommands admin(*store, SystemClock().NowSeconds(), std::cout);
    bool ok = false;
    // IsMember has already limited STATE to two words, so whatever is not "on" is "off". Without
    // --seconds, MaintenanceOn receives 0; with "off" the length is ignored.
    if (maintenance->parsed()) ok = state == "on" ? admin.MaintenanceOn(seconds) : admin.MaintenanceOff();
    else if (block->parsed()) ok = admin.SetBlocked(accountId, true);
    else if (unblock->parsed()) ok = admin.SetBlocked(accountId, false);
    else if (signOut->parsed()) ok = admin.EndSession(accountId);
    else if (grant->parsed()) ok = admin.Grant(accountId, chips, credits);
    else if (tables->parsed()) ok = admin.ListTables();
    else if (account->parsed()) ok = admin.ShowAccount(accountId);
    return ok ? 0 : 1;
}
