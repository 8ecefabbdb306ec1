pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
list(APPEND TOVANA_AI_CHAT_DEPS ai xdb xruntime xfile xdirs xhtml_markdown xlinkify http_client zazi_app headless xaudio
     PkgConfig::POPPLER_CPP)
