/*
 * Starts control channel servers for the tests and supplies handlers to answer their commands.
 * EchoHandler replies within the call, while ReplyWorker queues each command for its own thread,
 * so a test can hold replies back. Handler, Run and the waiting methods share one mutex and one
 * condition variable.
 */
#include "tests/platform/ecp_test_server.h"

#include <gtest/gtest.h>

#include <chrono>

EcpConfig LoopbackConfig() {
    EcpConfig config;
    config.bind_address = "127.0.0.1";
    // Port 0 lets the system pick a free port; GetPort then tells the test which.
    config.port = 0;
    return config;
}

std::unique_ptr<EcpServer> StartServer(EcpServer::Handler handler, EcpConfig config) {
    auto server = std::make_unique<EcpServer>(std::move(config), std::move(handler));
    if (!server->Start() || server->GetPort() == 0) {
        ADD_FAILURE() << "the control channel server did not start";
        return nullptr;
    }
    return server;
}

EcpServer::Handler EchoHandler() {
    return [](const std::string& line, EcpServer::Reply reply) { reply("echo: " + line); };
}

// Run may begin before this constructor ends, so the members it uses must be declared ahead of
// d_thread.
ReplyWorker::ReplyWorker() : d_thread([this] { Run(); }) {}

ReplyWorker::~ReplyWorker() {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        d_stopping = true;
    }
    d_changed.notify_all();
    d_thread.join();
}

EcpServer::Handler ReplyWorker::Handler() {
    // The handler keeps a bare pointer, so the worker must outlive any server that calls it.
    return [this](const std::string& line, EcpServer::Reply reply) {
        {
            std::lock_guard<std::mutex> guard(d_mutex);
            d_waiting.emplace_back(line, std::move(reply));
            ++d_arrived;
        }
        d_changed.notify_all();
    };
}

void ReplyWorker::Hold() {
    std::lock_guard<std::mutex> guard(d_mutex);
    d_held = true;
}

void ReplyWorker::Release() {
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        d_held = false;
    }
    d_changed.notify_all();
}

bool ReplyWorker::WaitForCommands(size_t count) {
    std::unique_lock<std::mutex> lock(d_mutex);
    return d_changed.wait_for(lock, std::chrono::seconds(20), [&] { return d_arrived >= count; });
}

bool ReplyWorker::WaitForAnswers(size_t count) {
    std::unique_lock<std::mutex> lock(d_mutex);
    return d_changed.wait_for(lock, std::chrono::seconds(20), [&] { return d_answered >= count; });
}

size_t ReplyWorker::Arrived() {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_arrived;
}

void ReplyWorker::Run() {
    std::unique_lock<std::mutex> lock(d_mutex);
    for (;;) {
        // Stopping overrides a hold, so the destructor's join returns even while held; commands
        // still queued then go unanswered.
        d_changed.wait(lock, [this] { return d_stopping || (!d_held && !d_waiting.empty()); });
        if (d_stopping) return;
        auto [line, reply] = std::move(d_waiting.front());
        d_waiting.pop_front();
        // Unlocked during the reply, so Handler can queue further commands meanwhile.
        lock.unlock();
        reply("later: " + line);
        lock.lock();
        ++d_answered;
        d_changed.notify_all();
    }
}
