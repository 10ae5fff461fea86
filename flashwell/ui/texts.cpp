// Both languages of the dialog's texts and messages.
#include "flashwell/ui/texts.h"

namespace flashwell {

namespace {

// Entry n of the array is Text(n). The dialog uses 1 for the title, 2 to 9 for the buttons and
// connection status, 10 for the progress caption, 11 for the version label and 12 to 16 for the
// instructions.
const TextSet kChinese{
    {"升级工具", "升级准备", "刷新连接", "设备未连接", "设备已连接", "重置升级", "跳转程序",
     "打开文件", "开始升级", "升级进度指示", "内核版本:", "使用说明",
     "1:点击升级准备，等待机器进入升级界面", "2:点击刷新连接", "3:点击打开文件，选择升级文件",
     "4:点击开始升级，等待升级完成"},
    "升级文件大于10MB，不能使用",
    "升级文件无法完整读取，不能使用",
    "数据重发--数据包总数量:%d 当前数据包位置:%d",
    "未加载升级文件或文件为空，请先打开升级文件",
    "升级完成",
    "升级失败：设备已断开",
    "升级失败：设备返回错误",
    "升级失败：设备无应答",
    "升级失败：设备中断了传输",
};

// The entries must stay in the same order as kChinese. resendTitle must keep its two %d in this
// order, total then position, because the dialog fills it with asprintf.
const TextSet kEnglish{
    {"Upgrade Tool", "Prepare", "Refresh", "device not connected", "device connected", "Reset",
     "Jump", "Open File", "Start", "upgrade progress indication", "Kernel Version:", "Instructions",
     "1:click prepare and wait for enter upgrade interface", "2:click refresh",
     "3:click open file and select upgrade file",
     "4:click start, and wait for the upgrade to complete"},
    "The upgrade file is larger than 10 MiB and cannot be used.",
    "The upgrade file could not be read completely and cannot be used.",
    "Data resend--total packets:%d current packet:%d",
    "No upgrade file loaded, or the file is empty: open an upgrade file first.",
    "Upgrade complete",
    "Upgrade failed: the device was removed",
    "Upgrade failed: the device answered with an error",
    "Upgrade failed: the device stopped answering",
    "Upgrade failed: the device interrupted the transfer",
};

} // namespace

// Any value other than English gives the Chinese set.
const TextSet& TextSetFor(Language language) {
    return language == Language::English ? kEnglish : kChinese;
}

} // namespace flashwell
