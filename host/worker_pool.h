// The threads that run module calls. Module calls block on mail servers, so
// they never run on the threads that multiplex the connections; a request
// waiting here holds no thread, only its place in the queue. The pool is
// bounded: past its size, work waits its turn.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  using Job = void (*)(void* arg);

  WorkerPool() = default;
  ~WorkerPool() { Stop(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when no thread could be started.
  bool Start(unsigned threads);
  // Queues job(arg); it runs on a worker, in the order posted.
  void Post(Job job, void* arg);
  // Runs every job still queued, then ends the workers.
  void Stop();

  // Workers for a machine of this many cores: module calls mostly wait on
  // mail servers, so a few per core keep the cores busy.
  static unsigned DefaultSize(unsigned cores);

 private:
  struct Task {
    Job job = nullptr;
    void* arg = nullptr;
  };
  struct Worker {
    std::condition_variable wake;
    Task task;  // handed over while the worker sleeps
    std::thread thread;
  };
  void Work(Worker* self);
  bool Take(Worker* self, Task* task);

  std::mutex m_lock;
  std::deque<Task> m_queue;
  // Sleeping workers, the last to sleep on top: the next job goes to the
  // worker whose caches and heap are warmest.
  std::vector<Worker*> m_sleeping;
  bool m_stopping = false;
  std::vector<std::unique_ptr<Worker>> m_workers;
};
