// The modern chart call (zav.h). The chart component is one for the
// process: charts are drawn one at a time, under the chart lock.
#include <mutex>
#include <string>

#include "call.h"
#include "charts.h"
#include "shared_state.h"
#include "zav.h"

extern "C" {

zav_status zav_draw_chart(char *table, size_t length, size_t capacity, const zav_chart *chart,
                          const zav_options *options, zav_result *result) {
  if (chart == nullptr || chart->kind < ZAV_CHART_PIE || chart->kind > ZAV_CHART_HLC)
    return ZAV_BAD_ARGUMENT;
  int32_t size = 0;
  const zav_status opened = zav::OpenTable(table, length, capacity, options, &size);
  if (opened != ZAV_OK) return opened;
  const zav::SeparatorText sep(options);
  zav::SeparatorScope keep_separator;
  const auto text = [](const char *s) { return s != nullptr ? s : ""; };
  int16_t drawn = 0;
  auto draw = [&](char *buffer, int32_t buffer_size) {
    std::string range(text(chart->range));  // the chart upper-cases it in place
    const auto type = static_cast<int16_t>(chart->kind);
    std::lock_guard<std::mutex> lock(zav::ChartMutex());
    if (type == ZAV_CHART_PIE || type == ZAV_CHART_PIE_3D)
      drawn = zav::CreatePieChart(buffer, buffer_size, range.data(), text(chart->label_column),
                                  chart->style, text(chart->title), text(chart->x_title),
                                  text(chart->y_title), chart->colors, chart->color, type,
                                  sep.text, static_cast<int32_t>(length));
    else
      drawn = zav::CreateGSWChart(buffer, buffer_size, range.data(), text(chart->label_column),
                                  text(chart->legend_row), chart->style, text(chart->title),
                                  text(chart->x_title), text(chart->y_title), chart->colors,
                                  chart->color, type, sep.text, static_cast<int32_t>(length));
  };
  zav_status status = zav::Attempt(draw, table, size, /*hand_over=*/true);
  // A label or legend text that could not be had leaves a chart without
  // them: drawn all the same.
  if (status == ZAV_NO_MEMORY && drawn == 1) status = ZAV_OK;
  if (result != nullptr) {
    result->length = zav::TextLength(table, size);
    result->needed = status == ZAV_NO_FIT ? result->length + 3 : 0;
  }
  return status;
}

}  // extern "C"
