# SPDX-License-Identifier: GPL-3.0-or-later
# quirlano_library(<name> STATIC|INTERFACE <sources>...)
#
# Declares the library of the calling folder below src/. Its headers are staged, as links so
# that edits show at once, in include/<name>/<folder>/ of the build tree, and that is the only
# include folder the library gives: a target reaches another folder's headers, still spelt
# "folder/header.h", only by linking that folder's library.
function(quirlano_library name type)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(stage ${CMAKE_BINARY_DIR}/include/${name})
    # Afresh at each configure, so a header removed from the folder is gone here too.
    file(REMOVE_RECURSE ${stage})
    file(MAKE_DIRECTORY ${stage}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header ${headers})
        get_filename_component(file ${header} NAME)
        file(CREATE_LINK ${header} ${stage}/${folder}/${file} SYMBOLIC)
    endforeach()
    add_library(${name} ${type} ${ARGN})
    if(type STREQUAL "INTERFACE")
        target_include_directories(${name} INTERFACE ${stage})
    else()
        target_include_directories(${name} PUBLIC ${stage})
    endif()
endfunction()
