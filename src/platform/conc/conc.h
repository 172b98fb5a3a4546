// The concurrency kit: what the build's worker groups are made of.
//
//   Channel<T>  a closable hand-off queue, unbuffered (each Send waits until
//               a receiver takes its value) or with a bounded buffer; the
//               receiving side can cancel it to release blocked senders.
//   WaitGroup   a count of running tasks that a caller waits to reach zero.
//   OnceGuard   runs a function once; every caller gets its stored Error.
//   WorkerCount the processor-thread count from VORN_MAXPROCS.
//   RunThread   starts a thread from which no exception can escape.
//   RunTask     the same on a pooled thread that waits for the next body
//               when it is done, for the build's short-lived workers.
//
// Every operation of these types is safe from any number of threads at
// once; the objects themselves must outlive the threads that use them.
// Errors come back as values (OnceGuard's Error, Channel's false and empty
// results); an exception that would leave a worker thread ends the process
// through the exit helper instead.
#pragma once

#include "platform/conc/channel.h"
#include "platform/conc/once.h"
#include "platform/conc/wait_group.h"
#include "platform/conc/workers.h"
