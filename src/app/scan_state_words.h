// What the window says about a scan, in words: the button's tooltip and
// accessible description, and the hint when pages fail.
#pragma once

#include <QString>

#include "controls/scan_state.h"

namespace vostrel {

// Why the last failed page failed, short and concrete: "无法连接 127.0.0.9:9092",
// "15 秒无应答", "HTTP 503". `service` is the host (and port) asked.
QString FailureWords(const ScanState& state, const QString& service);

// "第 532 / 1000 页 · 号池 5,320 条 · 失败 0 页", "停在第 532 页 · …",
// "已扫完 1000 页，再按一次回到开始", with the last failure's reason when pages
// failed; empty for a window with no scan run.
QString ScanStateWords(const ScanState& state, long long pool_entries, const QString& service);

// Whether pages fail enough that the window says so without being asked: the
// first three pages of a scan, or ten in a row later on.
bool FailingBadly(const ScanState& state);

}  // namespace vostrel
