# One page of the user guide as HTML (run by cmake/user_guide.cmake with cmake -P):
#   -DCMARK=<cmark-gfm> -DPAGE=<page.md> -DOUT=<page.html> [-DLANGUAGE=en|zh_CN]
# Links between pages name the Markdown files (so that they work where the sources are read);
# the HTML pages link to each other, README.md being index.html.
file(READ ${PAGE} text)
string(REGEX REPLACE "\\(README\\.md([)#])" "(index.html\\1" text "${text}")
# A translated page's link to the English guide, one folder up.
string(REGEX REPLACE "\\(\\.\\./README\\.md([)#])" "(../index.html\\1" text "${text}")
string(REGEX REPLACE "\\(\\.\\./([A-Za-z0-9_-]+)\\.md([)#])" "(../\\1.html\\2" text "${text}")
string(REGEX REPLACE "\\(([A-Za-z0-9_-]+)\\.md([)#])" "(\\1.html\\2" text "${text}")
string(REGEX MATCH "^# ([^\n]*)" heading "${text}")
set(title "${CMAKE_MATCH_1}")
if(NOT DEFINED LANGUAGE)
  set(LANGUAGE en)
endif()
if(LANGUAGE STREQUAL "zh_CN")
  set(guide_title "Veltrane 用户指南")
  set(html_language "zh-CN")
else()
  set(guide_title "Veltrane User Guide")
  set(html_language "en")
endif()
if(NOT title STREQUAL guide_title)
  string(APPEND title " - ${guide_title}")
endif()
file(WRITE ${OUT}.md "${text}")
execute_process(COMMAND ${CMARK} --extension table --extension autolink --to html ${OUT}.md
    OUTPUT_VARIABLE body RESULT_VARIABLE failed)
file(REMOVE ${OUT}.md)
if(failed)
  message(FATAL_ERROR "${CMARK} could not convert ${PAGE}")
endif()
# The headings get the ids GitHub gives them, so that "page.html#a-heading" lands there.
string(REGEX MATCHALL "<h[2-6]>[^<]*</h[2-6]>" headings "${body}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^<h([2-6])>([^<]*)</h[2-6]>$" "\\1" level "${heading}")
  string(REGEX REPLACE "^<h[2-6]>([^<]*)</h[2-6]>$" "\\1" text "${heading}")
  string(TOLOWER "${text}" slug)
  string(REGEX REPLACE "&[a-z]+;" "" slug "${slug}")
  if(LANGUAGE STREQUAL "en")
    string(REGEX REPLACE "[^a-z0-9 _-]" "" slug "${slug}")
  else()
    # GitHub keeps the letters of every script and drops the punctuation, Chinese included.
    string(REGEX REPLACE "[!-,./:-@[-^`{-~]" "" slug "${slug}")
    foreach(mark "：" "，" "。" "、" "；" "？" "！" "「" "」" "（" "）" "《" "》" "“" "”" "‘" "’" "…" "—")
      string(REPLACE "${mark}" "" slug "${slug}")
    endforeach()
  endif()
  string(REPLACE " " "-" slug "${slug}")
  string(REPLACE "${heading}" "<h${level} id=\"${slug}\">${text}</h${level}>" body "${body}")
endforeach()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"${html_language}\"><head><meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
body { font-family: sans-serif; max-width: 56em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }
img { max-width: 100%; border: 1px solid #ccc; }
table { border-collapse: collapse; } th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; vertical-align: top; }
code, pre { background: #f4f4f4; } pre { padding: 0.5em; overflow-x: auto; }
</style></head><body>
${body}</body></html>
")
