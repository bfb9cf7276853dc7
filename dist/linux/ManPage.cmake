# Writes the program's manual page from what the built program says of itself: its --version line
# heads the page, its --help usage lines become the synopsis and its option lines the options, so that
# the page never says other than the program.
#   cmake -DPROGRAM=path/to/vortisan -DOUTPUT=vortisan.1 -P ManPage.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable PROGRAM OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ManPage.cmake needs -D${variable}=...")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE helpResult)
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version RESULT_VARIABLE versionResult
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT helpResult EQUAL 0 OR NOT versionResult EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help and --version did not answer (${helpResult}, ${versionResult})")
endif()

# Text for roff: backslashes kept, a leading dot or quote not taken for a request.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A command line in roff: options bold (their minus signs as such), arguments in capitals italic.
function(roff_words text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|[ [|])(-[-a-zA-Z]*)" "\\1\\\\fB\\2\\\\fR" text "${text}")
  string(REGEX REPLACE "([A-Z][A-Z]+)" "\\\\fI\\1\\\\fR" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(synopsis "")
set(options "")
set(section "")
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage: *(.*)$")
    set(section usage)
    set(line "       ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Options:")
    set(section options)
    continue()
  endif()
  if(section STREQUAL "usage" AND line MATCHES "^ +([^ ]+) *(.*)$")
    roff_words("${CMAKE_MATCH_2}" arguments)
    string(APPEND synopsis ".br\n.B ${CMAKE_MATCH_1}\n${arguments}\n")
  elseif(section STREQUAL "options" AND line MATCHES "^  (-[^ ]*( [^ ]+)*)  +(.*)$")
    set(description "${CMAKE_MATCH_3}")
    roff_words("${CMAKE_MATCH_1}" option)
    roff_text("${description}" description)
    string(APPEND options ".TP\n${option}\n${description}\n")
  elseif(section STREQUAL "options" AND line MATCHES "^   +([^ -].*)$")
    roff_text("${CMAKE_MATCH_1}" description)
    string(APPEND options "${description}\n")
  endif()
endforeach()
if(synopsis STREQUAL "" OR options STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help gave no usage or option lines")
endif()
# The first line break of the synopsis would only open it with an empty line.
string(REGEX REPLACE "^\\.br\n" "" synopsis "${synopsis}")

string(REPLACE "-" "\\-" version "${version}")
file(WRITE "${OUTPUT}.tmp" ".TH VORTISAN 1 \"\" \"${version}\" \"User Commands\"
.SH NAME
vortisan \\- micrometeorology and trace-gas dispersion
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
Vortisan places sensors, towers, area and point sources and data devices on a scaled map. Each
measurement period it reads their data, fits a Monin-Obukhov surface-layer wind model, runs backward
and forward Lagrangian stochastic dispersion models and solves by least squares for the emission rates,
or predicts concentrations.
.PP
Without options the main window opens, with the project file given, if any. With \\fB\\-\\-batch\\fR the
projects a batch file lists run one after the other without a window.
.SH OPTIONS
${options}")
# Only a changed page is written again, so that nothing depending on it is redone for nothing.
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
