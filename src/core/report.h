// One call's account of what went wrong, kept per thread.
//
// Operations report through ShowMessage, ErrMsg and NoFitMsg (frame.h). With
// no report open those show the message at once, the way the operations were
// first written; inside a CallReport they only record it: the status it
// stands for (the first one counts), and the text and caption, in order, so
// that a legacy export can show them once its work is over and no lock of
// the library is held. The modern API reads the status and never shows.
#ifndef ZAV_CORE_REPORT_H
#define ZAV_CORE_REPORT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zav.h"

namespace zav {

struct ReportedMessage {
  std::string text;
  bool has_caption = false;
  std::string caption;
};

// Open for its lifetime on the thread that made it; reports nest (an inner
// report collects what happens within it, the outer one sees nothing).
class CallReport {
 public:
  CallReport();
  ~CallReport();
  CallReport(const CallReport &) = delete;
  CallReport &operator=(const CallReport &) = delete;

  zav_status status() const { return status_; }
  const std::vector<ReportedMessage> &messages() const { return messages_; }
  // Records a failure without a message (the legacy call shows none).
  void Fail(zav_status status) {
    if (status_ == ZAV_OK) status_ = status;
  }
  void Record(const char *text, const char *caption);
  // Takes over what an inner report collected: its status (when this one
  // has none yet) and its messages, after those recorded here.
  void Absorb(CallReport &inner);
  std::vector<ReportedMessage> TakeMessages() { return std::move(messages_); }

  // The report open on this thread, or nullptr.
  static CallReport *Current();

 private:
  CallReport *outer_;
  zav_status status_ = ZAV_OK;
  std::vector<ReportedMessage> messages_;
};

// The status a message text of the library stands for (ZAV_BAD_INPUT for a
// text of no status of its own).
zav_status StatusOfMessage(const char *text);

// Records `status` in the open report, if any.
void ReportStatus(zav_status status);

// The memory errors reported on this thread so far (shown or recorded), so
// that an operation of several steps can tell that one of them failed.
int64_t MemoryErrors();
void CountMemoryError();

}  // namespace zav

#endif  // ZAV_CORE_REPORT_H
