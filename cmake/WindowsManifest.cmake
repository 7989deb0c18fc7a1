# Embeds the application manifest (per-monitor DPI awareness v2) into a
# Windows program. MSVC merges a .manifest source itself; with MinGW the
# resource is compiled by windres here, so that the project's compiler
# warnings never reach the resource compiler.
function(quillet_embed_manifest ATarget)
  set(Folder ${PROJECT_SOURCE_DIR}/src/launch)
  if(MSVC)
    target_sources(${ATarget} PRIVATE ${Folder}/Quillet.manifest)
    return()
  endif()
  set(Windres ${CMAKE_RC_COMPILER})
  if(NOT Windres)
    find_program(Windres NAMES windres x86_64-w64-mingw32-windres REQUIRED)
  endif()
  set(Object ${CMAKE_CURRENT_BINARY_DIR}/${ATarget}_manifest.res.o)
  add_custom_command(
    OUTPUT ${Object}
    COMMAND ${Windres} -I ${Folder} -O coff -i ${Folder}/Quillet_Manifest.rc -o ${Object}
    DEPENDS ${Folder}/Quillet_Manifest.rc ${Folder}/Quillet.manifest
    VERBATIM)
  target_sources(${ATarget} PRIVATE ${Object})
endfunction()
