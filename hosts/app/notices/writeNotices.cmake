# cmake -DLIST=<components.txt> -DOUTPUT=<THIRD_PARTY_NOTICES.txt> -P <this file>
# Writes the notices beside the program through a temporary file, so that a failed run leaves
# the previous file whole.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/noticesList.cmake")
velloran_notices_text("${LIST}" text)
file(WRITE "${OUTPUT}.part" "${text}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
