# The faces the tests draw text in (a dialog, the page in Chromium, Wine's windows): those the
# package recommends and no other, so that a face this machine has besides (fonts-liberation,
# fonts-noto) changes nothing. fontconfig finds them as links in a folder of their own and
# matches them by this machine's rules. NAGIROO_TEST_FONTS, the FONTCONFIG_FILE setting, goes
# into the ENVIRONMENT of every test but those whose programs run as another user (the
# compositors' and XScreenSaver's), who cannot read the build folder. Wine's own faces go into
# each prefix (tests/wine/make_prefix.sh).
set(test_fonts_dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(test_faces_dir ${test_fonts_dir}/faces)
file(REMOVE_RECURSE ${test_faces_dir})
file(MAKE_DIRECTORY ${test_faces_dir})
foreach(face
    fonts-ipafont-gothic:/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
    fonts-ipafont-gothic:/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
    fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
    fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
    fonts-dejavu-core:/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
    fonts-wqy-microhei:/usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
  string(REGEX REPLACE ":.*" "" package ${face})
  string(REGEX REPLACE "^[^:]*:" "" file ${face})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the tests draw text in ${file} of ${package}: "
                        "scripts/install-deps build installs it")
  endif()
  get_filename_component(name ${file} NAME)
  file(CREATE_LINK ${file} ${test_faces_dir}/${name} SYMBOLIC)
endforeach()
# Of the machine's rules, none that adds a folder of faces or reads another configuration.
file(GLOB system_font_rules /etc/fonts/conf.d/*.conf)
set(NAGIROO_TEST_FONT_RULES "")
foreach(rules IN LISTS system_font_rules)
  file(READ ${rules} text)
  if(NOT text MATCHES "<(dir|include|cachedir)[ >]")
    string(APPEND NAGIROO_TEST_FONT_RULES "  <include ignore_missing=\"yes\">${rules}</include>\n")
  endif()
endforeach()
set(NAGIROO_TEST_FACES_DIR ${test_faces_dir})
set(NAGIROO_TEST_FONT_CACHE_DIR ${test_fonts_dir}/cache)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${test_fonts_dir}/fonts.conf @ONLY)
set(NAGIROO_TEST_FONTS FONTCONFIG_FILE=${test_fonts_dir}/fonts.conf)
