// Sizing worker groups and starting worker threads.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace vorn {

// The environment variable that holds the processor-thread count.
inline constexpr const char* kWorkerCountVariable = "VORN_MAXPROCS";

// The processor-thread count: the value of VORN_MAXPROCS when it is a
// decimal whole number (digits only) from 1 up to the largest int; 1 in every
// other case (unset, empty, not a number, 0, negative, too large). Read on
// every call; safe from any thread that does not race with setenv.
int WorkerCount();

// The status the process ends with when an exception escapes a thread body.
inline constexpr int kThreadFailureStatus = 2;

// Starts a thread running body. An exception that leaves body is reported
// on standard error ("uncaught exception in thread NAME: MESSAGE") and ends
// the process at once through Exit(kThreadFailureStatus), so no exception
// ever escapes a worker thread. A thread the system refuses to start ends
// the process the same way ("cannot start thread NAME: MESSAGE"). The
// caller joins or detaches the thread.
std::thread RunThread(std::function<void()> body, std::string name = "worker");

}  // namespace vorn
