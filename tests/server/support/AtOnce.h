#pragma once

#include <barrier>
#include <functional>
#include <thread>

namespace tp::server {

// Runs `work(0)` here and `work(1)` on a second thread, both released at the same moment (as two processes would
// meet the database).
inline void RunAtOnce(const std::function<void(int side)>& work) {
    std::barrier start(2);
    std::thread other([&] {
        start.arrive_and_wait();
        work(1);
    });
    start.arrive_and_wait();
    work(0);
    other.join();
}

}  // namespace tp::server
