# cmake -DSOURCE_DIR=... -P CheckLayers.cmake
#
# Fails when an include points the wrong way between the layers:
#   frame/   the VST 2 frame: includes nothing of effect/, lv2/ or host/;
#   effect/  the effect core: includes nothing of lv2/ or host/;
#   lv2/     the LV2 adapter over the effect core: nothing of host/;
#   host/    loads and drives modules: nothing of effect/ or lv2/.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
    message(FATAL_ERROR "CheckLayers.cmake needs -DSOURCE_DIR=...")
endif()

set(forbidden_frame effect lv2 host)
set(forbidden_effect lv2 host)
set(forbidden_lv2 host)
set(forbidden_host effect lv2)

set(problems "")
set(checked 0)
foreach(layer frame effect lv2 host)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false
        "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.c")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            foreach(other IN LISTS forbidden_${layer})
                if(line MATCHES "\"${other}/")
                    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
                    list(APPEND problems "${relative}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "includes that cross a layer the wrong way:\n  ${text}")
endif()
message(STATUS "${checked} files, every include points the right way")
