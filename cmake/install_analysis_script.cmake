# Installs examples/analysis.zb so that it runs from anywhere: its dataset is named
# where it is installed, under the prefix given at install time (cmake --install
# --prefix moves it), not relative to the source tree.
set(examples "${CMAKE_INSTALL_PREFIX}/zorvat/examples")
file(READ "${ZORVAT_SOURCE_DIR}/examples/analysis.zb" script)
# A script word in double quotes, each quote doubled, so any prefix reads back.
string(REPLACE "\"" "\"\"" quoted "${examples}/household.zvd")
string(REPLACE "load examples/household.zvd" "load \"${quoted}\"" script "${script}")
string(REPLACE "zorvat -batch examples/analysis.zb" "zorvat -batch ${examples}/analysis.zb"
       script "${script}")
set(target "$ENV{DESTDIR}${examples}/analysis.zb")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${script}")
