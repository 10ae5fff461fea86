# Checks that a rendered user guide's text extracts in its language: the chapter
# titles must come back as text, not as missing glyphs or unmapped codes.
# Usage: cmake -DPDFTOTEXT=... -DPDF=... -DLANG=zh|en -P pdf_text_check.cmake
if(NOT EXISTS "${PDF}")
  message(FATAL_ERROR "${PDF} was not built")
endif()
execute_process(COMMAND ${PDFTOTEXT} -enc UTF-8 "${PDF}" -
  OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdftotext failed on ${PDF}: ${err}")
endif()

if(LANG STREQUAL "zh")
  set(expected "DQ5 用户指南" "连接处理器" "九个页面" "在曲线上编辑均衡" "预设与文件" "界面语言"
               "密码与锁定" "固件升级" "用 dq5ctl 编写脚本" "故障排除" "设备未连接" "文件格式错误!")
else()
  set(expected "DQ5 User Guide" "Connecting a processor" "the nine pages" "Editing EQ on the curve"
               "Presets and files" "Languages" "Passwords and the lock" "Firmware update"
               "Scripts with dq5ctl" "Troubleshooting" "Off Line" "File format error!")
endif()
set(missing)
foreach(phrase IN LISTS expected)
  string(FIND "${text}" "${phrase}" at)
  if(at EQUAL -1)
    list(APPEND missing "${phrase}")
  endif()
endforeach()
if(missing)
  string(SUBSTRING "${text}" 0 400 head)
  message(FATAL_ERROR "${PDF}: text not found: ${missing}\nThe text begins:\n${head}")
endif()
message(STATUS "${PDF}: every expected phrase extracts")
