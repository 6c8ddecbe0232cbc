// publisher_stub: a loopback stand-in for the publisher's API server and web site.
#include "account_book.h"
#include "publisher_server.h"
#include "stub_config.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <thread>

int main(int argc, char **argv) {
    std::string help;
    std::optional<StubConfig> config;
    try {
        config = StubConfig::parse(std::vector<std::string>(argv + 1, argv + argc), help);
    } catch (const std::invalid_argument &error) {
        std::cerr << "publisher_stub: " << error.what() << "\n" << StubConfig::usage();
        return 2;
    }
    if (!config) {
        std::cout << help;
        return 0;
    }

    // Termination signals are taken by one thread with sigwait; every other thread (the server's
    // workers included) inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::mutex outMutex;
    const auto announce = [&outMutex](const std::string &line) {
        const std::lock_guard lock(outMutex);
        std::cout << line << std::endl;
    };
    PublisherServer server(*config, announce);
    const int port = server.bind();
    if (port < 0) {
        std::cerr << "publisher_stub: cannot listen on 127.0.0.1:" << config->port << "\n";
        return 1;
    }
    announce("listening on " + std::to_string(port));
    for (const StubConfig::Account &account : config->accounts)
        announce("account: " + account.login + " " + account.password);
    if (config->testMode)
        announce(std::string("test mode: every confirmation code is ") + AccountBook::kTestCode);

    if (config->holdAfter) {
        // Held bodies wait for a line on standard input; the reader thread ends with the process.
        std::thread([&server, announce] {
            std::string line;
            while (std::getline(std::cin, line)) {
                if (line == "release") {
                    server.release();
                    announce("released");
                } else if (line == "hold") {
                    server.hold();
                    announce("holding");
                }
            }
        }).detach();
    }

    std::atomic<bool> finished{false};
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        // stop() only acts on a running server: repeat until serving has ended.
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool served = server.run();
    finished = true;
    pthread_kill(watcher.native_handle(), SIGTERM); // wakes the watcher if no signal came
    watcher.join();
    std::cerr << "publisher_stub: stopped\n";
    return served ? 0 : 1;
}
