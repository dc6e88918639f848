#pragma once

#include "store/Database.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Another program writing the calendar: a connection of its own holds the
// file in an exclusive transaction, on a thread of its own, until the test
// lets it go. A test lets go once the program has given up on the file and
// said so (from the scripted message), so no fixed time races the program's
// retry bound however busy the machine is.
class FileHolder {
public:
    explicit FileHolder(const QString& path)
        : thread_([this, path] {
              Database other;
              const bool held =
                  other.Open(path).ok() && other.Exec(QStringLiteral("BEGIN EXCLUSIVE")).ok();
              {
                  std::unique_lock lock(mutex_);
                  state_ = held ? Holding : Failed;
                  changed_.notify_all();
                  changed_.wait(lock, [this] { return state_ == Released; });
              }
              if (held)
                  other.Exec(QStringLiteral("COMMIT"));
          }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ != Starting; });
        held_ = state_ == Holding;
    }
    ~FileHolder() { Release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // The file was taken (false: another connection had it already).
    bool Held() const { return held_; }
    // Lets the file go; it is free when this returns.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            state_ = Released;
            changed_.notify_all();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    enum State { Starting, Holding, Failed, Released };
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = Starting;
    bool held_ = false;
    std::thread thread_;
};
