/*
 * Runs posted jobs on a fixed set of threads that all share one lock, queue and sleeper stack.
 * Post either hands a job straight to the worker that went to sleep last and wakes it, or queues
 * it when no worker sleeps. Each worker loops on Take, which serves the queue before it sleeps.
 * Stop sets m_stopping, so workers drain the queue and then end.
 */
#include "host/worker_pool.h"

#include <algorithm>
#include <system_error>

bool WorkerPool::Start(unsigned threads) {
  m_stopping = false;
  for (unsigned i = 0; i < threads; ++i) {
    auto worker = std::make_unique<Worker>();
    try {
      // A thread that fails to start leaves its Worker unsaved, and the unique_ptr frees it at the
      // end of the iteration.
      worker->thread = std::thread(&WorkerPool::Work, this, worker.get());
    } catch (const std::system_error&) {
      break;  // the threads started so far serve
    }
    m_workers.push_back(std::move(worker));
  }
  return !m_workers.empty();
}

void WorkerPool::Post(Job job, void* arg) {
  Worker* sleeper = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // A worker sleeps only after finding the queue empty under this lock, so while any worker
    // sleeps the queue is empty and a direct handover keeps jobs in posting order.
    if (m_sleeping.empty()) {
      m_queue.push_back(Task{job, arg});
      return;
    }
    sleeper = m_sleeping.back();
    m_sleeping.pop_back();
    sleeper->task = Task{job, arg};
  }
  // The notify comes after the lock is released, so the woken worker does not block on m_lock at
  // once.
  sleeper->wake.notify_one();
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
    m_sleeping.clear();
  }
  for (auto& worker : m_workers) worker->wake.notify_one();
  for (auto& worker : m_workers) worker->thread.join();
  m_workers.clear();
}

// For example 1 core gives 4, raised to 8; 6 cores give 24; 16 cores give 64, capped at 48.
unsigned WorkerPool::DefaultSize(unsigned cores) {
  return std::clamp(cores * 4, 8u, 48u);
}

// The next task; false once the pool stops with nothing left to run.
bool WorkerPool::Take(Worker* self, Task* task) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (!m_queue.empty()) {
    *task = m_queue.front();
    m_queue.pop_front();
    return true;
  }
  if (m_stopping) return false;
  // The task is cleared before sleeping so that the wait predicate holds only for a job handed
  // over from now on.
  self->task = Task();
  m_sleeping.push_back(self);
  // Woken with a task, or by the stop (which empties m_sleeping).
  self->wake.wait(hold, [&] { return self->task.job || m_stopping; });
  if (!self->task.job) return false;
  *task = self->task;
  return true;
}

void WorkerPool::Work(Worker* self) {
  Task task;
  while (Take(self, &task)) task.job(task.arg);
}
