# cmake --install: the programs in one directory of their own,
# <prefix>/lib/zerevuviv/, because they find HZFONTS/, PIXEL/, zerevuviv.INI
# and zerevuviv.FNT beside themselves; <prefix>/bin holds links to them, so
# that `zerevuviv FILE.dvi` works from a terminal (the programs resolve the
# link and still find their directory). The Chinese outline fonts made by the
# set-up are installed with them and shared by every user; PK fonts go to
# PIXEL/ there when it is writable, else to each user's
# ~/.cache/zerevuviv/PIXEL/.
include(GNUInstallDirs)
set(ZEREVUVIV_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/zerevuviv)
set(ZEREVUVIV_PROGRAMS zerevuviv-render makepk hzfont cctex bmftool)
if(TARGET zerevuviv)
  list(PREPEND ZEREVUVIV_PROGRAMS zerevuviv)
endif()
install(TARGETS ${ZEREVUVIV_PROGRAMS} RUNTIME DESTINATION ${ZEREVUVIV_PROGRAM_DIR})
install(CODE "
  set(fonts \"${CMAKE_BINARY_DIR}/bin/HZFONTS\")
  if(EXISTS \"\${fonts}\")
    file(INSTALL \"\${fonts}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${ZEREVUVIV_PROGRAM_DIR}\")
  else()
    message(WARNING \"No Chinese fonts in \${fonts}: run scripts/setup before installing\")
  endif()
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  foreach(program ${ZEREVUVIV_PROGRAMS})
    file(CREATE_LINK \"../${ZEREVUVIV_PROGRAM_DIR}/\${program}\"
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\" SYMBOLIC)
    message(STATUS \"Linking: \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
  endforeach()
")
