// The per-thread call report and the table of statuses and their texts.
#include "report.h"

#include <cstring>

#include "platform.h"

namespace zav {

namespace {

// Open reports form a stack on each thread: the constructor links a new report to the current one
// and takes its place, and the destructor puts the outer one back. Reports must therefore be
// destroyed in reverse order of creation, on the thread that made them. A recorded message gets
// its status by looking its text up in kTexts, and zav_status_text reads the same table the other
// way.
thread_local CallReport *t_current = nullptr;
thread_local int64_t t_memory_errors = 0;

// StatusOfMessage compares these texts whole, so after a change of wording here, messages with the
// old wording count as ZAV_BAD_INPUT.
struct StatusText {
  zav_status status;
  const char *text;
};

// The texts are those the legacy exports show for the status; the statuses
// for which they show nothing have a text of their own.
constexpr StatusText kTexts[] = {
    {ZAV_OK, "no error"},
    {ZAV_BAD_INPUT, "invalid data block"},
    {ZAV_NO_FIT, "result does not fit in buffer"},
    {ZAV_NO_MEMORY, "memory error"},
    {ZAV_COMPONENT, "the chart component failed"},
    {ZAV_BAD_RANGE, "Error in Row and Column number"},
    {ZAV_START_ROW_AFTER_END, "Start Row bigger than End Row"},
    {ZAV_START_COL_AFTER_END, "Start Column bigger than End Column"},
    {ZAV_END_ROW_NOT_ZERO, "End Row must zero if Start Row is zero"},
    {ZAV_END_COL_NOT_ZERO, "End Col must zero if Start Col is zero"},
    {ZAV_BAD_CELL, "Error in row or column number"},
    {ZAV_BAD_TEMPLATE_ROWS, "Incorrect row information !"},
    {ZAV_BAD_TEMPLATE_COLUMNS, "Incorrect Column information !"},
    {ZAV_WHERE_COLUMN_TOO_LONG, "where column longer than 299 characters"},
    {ZAV_WHERE_VALUE_TOO_LONG, "where value longer than 400 characters"},
    {ZAV_ORDER_WORD_TOO_LONG, "order by word longer than 299 characters"},
    {ZAV_SELECT_ITEM_TOO_LONG, "select item longer than 299 characters"},
    {ZAV_BAD_POSITION, "row or column number below 1"},
    {ZAV_BAD_CHART_RANGE, "unreadable chart range"},
    {ZAV_BAD_ARGUMENT, "invalid argument"},
    {ZAV_NOT_FOUND, "no such key"},
    {ZAV_NOT_WRITTEN, "the profile could not be written"},
};

}  // namespace

CallReport::CallReport() : outer_(t_current) { t_current = this; }
CallReport::~CallReport() { t_current = outer_; }

CallReport *CallReport::Current() { return t_current; }

// text must not be null, as it is compared and copied. has_caption tells a null caption from an
// empty one, since both are stored as "".
void CallReport::Record(const char *text, const char *caption) {
  Fail(StatusOfMessage(text));
  messages_.push_back(ReportedMessage{text, caption != nullptr, caption ? caption : ""});
}

// An inner status of ZAV_OK passes through Fail without effect.
void CallReport::Absorb(CallReport &inner) {
  Fail(inner.status_);
  for (ReportedMessage &m : inner.messages_) messages_.push_back(std::move(m));
  inner.messages_.clear();
}

// The ZAV_OK row is skipped so that no message can stand for success.
zav_status StatusOfMessage(const char *text) {
  for (const StatusText &s : kTexts)
    if (s.status != ZAV_OK && std::strcmp(s.text, text) == 0) return s.status;
  return ZAV_BAD_INPUT;
}

int64_t MemoryErrors() { return t_memory_errors; }
void CountMemoryError() { ++t_memory_errors; }

void ReportStatus(zav_status status) {
  if (CallReport *r = CallReport::Current()) r->Fail(status);
}

}  // namespace zav

// The result is a string literal, which the caller must not free.
extern "C" const char *zav_status_text(zav_status status) {
  for (const zav::StatusText &s : zav::kTexts)
    if (s.status == status) return s.text;
  return "unknown status";
}
