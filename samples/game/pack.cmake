# Packs one version of the sample game into a streaming folder:
#   cmake -DSRC=<samples/game> -DVERSION=<1|2> -DOUT=<streaming dir> -DWORK=<scratch dir>
#         -DPACKER=<vesk-bundle-packer> -DPROTOC=<protoc> -DKEY_HEX=<bundle key> -DPYTHON=<python3> -P pack.cmake
# The in-app folder (OUT/Resources) gets the built-in panels, the channel
# file (the built-in resource "channel") and the configuration,
# Base64-encoded where the client reads Base64. The demos under
# lua/game/demo/ join the script bundle "luacode". Versions after 1 also
# carry generated data files (sources/product/extra/, 1 MiB each, the same
# bytes every build), so that their update is a few MB.
foreach(v SRC VERSION OUT WORK PACKER PROTOC KEY_HEX PYTHON)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "pack.cmake: ${v} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}" "${OUT}")
file(MAKE_DIRECTORY "${WORK}/config" "${WORK}/atlas" "${WORK}/audio" "${WORK}/lua/game" "${WORK}/proto" "${OUT}/Resources")

# Sources of the bundles: version 1, with the files of a later version on top.
file(COPY "${SRC}/v1/atlas/" DESTINATION "${WORK}/atlas")
file(COPY "${SRC}/v1/audio/" DESTINATION "${WORK}/audio")
file(COPY "${SRC}/v1/asset_mapping.txt" DESTINATION "${WORK}/config")
file(GLOB_RECURSE lua_files RELATIVE "${SRC}/lua" "${SRC}/lua/*.lua")
foreach(f ${lua_files})
  configure_file("${SRC}/lua/${f}" "${WORK}/lua/${f}.bytes" COPYONLY)
endforeach()
if(NOT VERSION STREQUAL "1")
  file(GLOB_RECURSE over RELATIVE "${SRC}/v${VERSION}/lua" "${SRC}/v${VERSION}/lua/*.lua")
  foreach(f ${over})
    configure_file("${SRC}/v${VERSION}/lua/${f}" "${WORK}/lua/${f}.bytes" COPYONLY)
  endforeach()
endif()
execute_process(COMMAND "${PROTOC}" "--proto_path=${SRC}/proto" "--descriptor_set_out=${WORK}/proto/game.pb.bytes"
                        "${SRC}/proto/game.proto" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "pack.cmake: protoc failed")
endif()
file(READ "${SRC}/bundles.txt" bundles)
file(GLOB demos RELATIVE "${SRC}/lua" "${SRC}/lua/game/demo/*.lua")
list(SORT demos)
set(demo_lines "")
set(demo_map "")
foreach(d ${demos})
  string(APPEND demo_lines "file lua/${d}.bytes as ${d}\n")
  string(APPEND demo_map "${d},,0,sources/product/lua/luacode\n")
endforeach()
# The asset map names them too, so the game's script loader finds them.
file(APPEND "${WORK}/config/asset_mapping.txt" "${demo_map}")
set(code_bundle "bundle sources/product/lua/luacode.asset\n")
string(FIND "${bundles}" "${code_bundle}" at)
if(at LESS 0)
  message(FATAL_ERROR "pack.cmake: bundles.txt has no ${code_bundle}")
endif()
string(REPLACE "${code_bundle}" "${code_bundle}${demo_lines}" bundles "${bundles}")
file(WRITE "${WORK}/bundles.txt" "${bundles}")
execute_process(COMMAND "${PACKER}" --list "${WORK}/bundles.txt" --out "${OUT}" --mode none --script-key-hex "${KEY_HEX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "pack.cmake: the bundle packer failed: ${out}")
endif()

# The in-app folder.
file(COPY "${SRC}/builtin/" DESTINATION "${OUT}/Resources")
configure_file("${SRC}/config/channel.bytes" "${OUT}/Resources/channel.bytes" COPYONLY)
foreach(pair "appConfig.json:appConfig.txt" "thirdpartyConfig.json:thirdpartyConfig.txt" "localres.json:localres.bytes")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  execute_process(COMMAND base64 -w 0 "${SRC}/config/${from}" OUTPUT_FILE "${OUT}/Resources/${to}" RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "pack.cmake: base64 failed on ${from}")
  endif()
endforeach()
file(WRITE "${OUT}/sample-version.txt" "${VERSION}\n")

set(extra_count 4)
if(NOT VERSION STREQUAL "1")
  file(MAKE_DIRECTORY "${OUT}/sources/product/extra")
  execute_process(COMMAND "${PYTHON}" -c
    "import random, sys\nfor i in range(1, int(sys.argv[2]) + 1):\n    rng = random.Random(1000 * int(sys.argv[3]) + i)\n    open('%s/data-%d.bytes' % (sys.argv[1], i), 'wb').write(rng.randbytes(1 << 20))"
    "${OUT}/sources/product/extra" "${extra_count}" "${VERSION}" RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "pack.cmake: generating the extra data failed")
  endif()
endif()

# A later version also becomes an update for the devserver: the files that
# differ from BASE (the packed version 1), zipped, with their list
# "path,md5,size" under UPDATES/<VERSION>.0.0/fore/.
if(DEFINED BASE AND DEFINED UPDATES)
  set(fore "${UPDATES}/${VERSION}.0.0/fore")
  file(REMOVE_RECURSE "${UPDATES}/${VERSION}.0.0")
  file(MAKE_DIRECTORY "${fore}")
  file(GLOB_RECURSE files RELATIVE "${OUT}" "${OUT}/*")
  list(SORT files)
  set(changed)
  set(extras)
  set(list "")
  foreach(f ${files})
    if(f MATCHES "^Resources/" OR f STREQUAL "sample-version.txt")
      continue()
    endif()
    if(EXISTS "${BASE}/${f}")
      file(MD5 "${BASE}/${f}" old)
    else()
      set(old "")
    endif()
    file(MD5 "${OUT}/${f}" new)
    if(NOT old STREQUAL new)
      file(SIZE "${OUT}/${f}" size)
      # Each data file is an archive of its own, so the download has steps.
      if(f MATCHES "^sources/product/extra/")
        list(APPEND extras "${f}")
      else()
        list(APPEND changed "${f}")
      endif()
      string(APPEND list "${f},${new},${size}\n")
    endif()
  endforeach()
  if(NOT changed)
    message(FATAL_ERROR "pack.cmake: version ${VERSION} changes nothing")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${fore}/update-${VERSION}.zip" --format=zip ${changed}
                  WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "pack.cmake: zipping the update failed")
  endif()
  foreach(f ${extras})
    get_filename_component(stem "${f}" NAME_WE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${fore}/update-${VERSION}-${stem}.zip" --format=zip "${f}"
                    WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE rc)
    if(rc)
      message(FATAL_ERROR "pack.cmake: zipping ${f} failed")
    endif()
  endforeach()
  file(WRITE "${fore}/files.txt" "${list}")
endif()
