// Wording of the history's steps and the undo, redo and A/B tooltips in both languages.
#include "sonavel/ui/history_texts.h"

#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/ui/controls/texts.h"

namespace dq5::ui {

namespace {

// Every language other than Chinese gets the English text.
QString Pick(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == Chinese ? zh : en);
}

// Formats a raw value as the pages show it; shelfQ picks the shelf form of the Q scale.
QString Number(Scale scale, int raw, bool shelfQ = false) {
    return QString::fromStdString(FormatValue(scale, raw, shelfQ).Text);
}

// "band 3 gain -2.0dB", "high-pass frequency 120Hz", or the slot and its number.
QString ValueText(ModuleAddr device, int value, int language) {
    // The parameter code holds the band in p / 256 and the field in p % 256: p = 514 is band 2
    // (shown "band 3") and field 2, the gain.
    const int m = ModuleOf(device);
    const int p = EqParamOf(device);
    const int bands = EqBands[static_cast<std::size_t>(m)];
    // Codes below the module's band count are EQ bands; the two after them are the high-pass
    // (bands) and the low-pass (bands + 1).
    if (p != NoEqParam && p / 256 < bands) {
        const QString band = language == Chinese ? QString::fromUtf8("第%1段").arg(p / 256 + 1)
                                                 : QString("band %1").arg(p / 256 + 1);
        switch (p % 256) {
        case 0:
            return band + Pick(language, " 类型 ", " mode ") + QString::number(value);
        case 1:
            return band + Pick(language, " 频率 ", " frequency ") + Number(Scale::BandFreq, value);
        case 2:
            return band + Pick(language, " 增益 ", " gain ") + Number(Scale::BandGain, value);
        case 3:
            return band + " Q " + Number(Scale::BandQ, value);
        // Any field above 3 is shown as a shelf Q.
        default:
            return band + " Q " + Number(Scale::BandQ, value, true);
        }
    }
    if (p != NoEqParam && p / 256 <= bands + 1) {
        const bool high = p / 256 == bands;
        const QString filter =
            high ? Pick(language, "高通", "high-pass") : Pick(language, "低通", "low-pass");
        // The type slot comes first, the frequency after it.
        const int typeSlot = EqParamOf(device - 1) == p ? SlotOf(device) - 1 : SlotOf(device);
        if (SlotOf(device) == typeSlot) {
            return filter + Pick(language, "类型 ", " type ") + QString::number(value);
        }
        return filter + Pick(language, "频率 ", " frequency ") + Number(Scale::FreqPane, value);
    }
    // A code matching neither case shows the raw slot number and value.
    return (language == Chinese ? QString::fromUtf8("参数%1 = ") : QString("slot %1 = "))
               .arg(SlotOf(device)) +
           QString::number(value);
}

} // namespace

QString ChannelName(int m, int language) {
    const bool zh = language == Chinese;
    // Modules 8 to 19 are outputs in sing/dance pairs: m = 11 gives pair (11 - 8) / 2 = 1, "MAIN
    // R", and (11 - 8) % 2 = 1, so "dance".
    if (m >= 8 && m <= 19) {
        static const char* const en[] = {"MAIN L", "MAIN R", "SUR L", "SUR R", "CEN", "SUB"};
        static const char* const cn[] = {"主输出左", "主输出右", "环绕左",
                                         "环绕右",   "中置",     "超低音"};
        // Each output has a sing and a dance module; main and surround a left and a right.
        const int pair = (m - 8) / 2; // 0 main L, 1 main R, 2 sur L, 3 sur R, 4 cen, 5 sub
        const bool dance = (m - 8) % 2 == 1;
        const std::size_t i = static_cast<std::size_t>(pair);
        return QString::fromUtf8(zh ? cn[i] : en[i]) +
               (zh ? QString::fromUtf8(dance ? " 跳舞" : " 唱歌")
                   : QString(dance ? " dance" : " sing"));
    }
    switch (m) {
    case 0:
        return Pick(language, "音乐", "MUSIC");
    case 1:
        return Pick(language, "音乐B", "MUSIC B");
    case 2:
        return Pick(language, "动态EQ", "DEQ");
    case 3:
        return Pick(language, "话筒1", "MIC 1");
    case 4:
        return Pick(language, "话筒2", "MIC 2");
    case 5:
        return Pick(language, "回声A", "ECHO A");
    case 6:
        return Pick(language, "回声B", "ECHO B");
    case 7:
        return Pick(language, "混响", "REVERB");
    case 20:
        return Pick(language, "录音", "REC");
    case 21:
        return "AUX";
    case 22:
    case 23:
    case 24:
        // Modules 22 to 24 become hint 1 to 3.
        return (zh ? QString::fromUtf8("提示EQ%1") : QString("HINT %1")).arg(m - 21);
    case 25:
        return Pick(language, "音量", "VOLUME");
    // Unlisted module numbers are shown as digits.
    default:
        return QString::number(m);
    }
}

QString StepText(const StepSubject& step, int language) {
    const int m = ModuleOf(step.DeviceAddr);
    const QString channel = ChannelName(m, language);
    // Whole-channel gestures are named by kind; every other kind falls through to the value text
    // below.
    switch (step.Kind) {
    case GestureKind::CopyChannel:
        return Pick(language, "复制通道到 ", "channel copy to ") + channel;
    case GestureKind::ResetEq:
        return channel + Pick(language, " EQ复位", " EQ reset");
    case GestureKind::FileLoad:
        return (language == Chinese ? QString::fromUtf8("载入文件（%1个值）")
                                    : QString("file load (%1 values)"))
            .arg(step.Changes);
    case GestureKind::FilterImport:
        return channel + Pick(language, " 滤波器导入", " filter import");
    default:
        break;
    }
    QString text = channel + " " + ValueText(step.DeviceAddr, step.Value, language);
    // The count is added only when a step changed more than one value.
    if (step.Changes > 1) {
        text += language == Chinese ? QString::fromUtf8("（共%1个值）").arg(step.Changes)
                                    : QString(" (%1 values)").arg(step.Changes);
    }
    return text;
}

QString UndoTip(const StepSubject* step, bool redo, int language) {
    // A null step means the stack in that direction is empty.
    if (step == nullptr) {
        return redo ? Pick(language, "无可重做", "Nothing to redo")
                    : Pick(language, "无可撤销", "Nothing to undo");
    }
    const QString head =
        redo ? Pick(language, "重做：", "Redo: ") : Pick(language, "撤销：", "Undo: ");
    return head + StepText(*step, language);
}

} // namespace dq5::ui
