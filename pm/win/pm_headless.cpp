// The headless display: the desktop lives in memory only, input comes from tests or input
// scripts, and the clock is virtual, so that waiting for a timer takes no real time.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "impl/pm_backend.h"

namespace pmwin {

namespace {

class HeadlessBackend : public Backend {
 public:
  bool open(LONG, LONG, const char*) override { return true; }
  void poll() override {}
  void wait(long timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Only another thread posting, or a child process ending (polled), can end a wait.
    long limit = timeoutMs < 0 ? 100 : timeoutMs;
    cv_.wait_for(lock, std::chrono::milliseconds(limit), [this] { return woken_; });
    woken_ = false;
  }
  void wake() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
    }
    cv_.notify_one();
  }
  void present(cairo_surface_t*, const Region&) override {}
  void setCursor(HPOINTER, const PointerPic*) override {}
  void warpPointer(LONG, LONG) override {}
  bool virtualClock() const override { return true; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace pmwin
