list(APPEND TOVANA_AI_CHAT_DEPS ai xdb xruntime xfile xdirs xhtml_markdown xlinkify http_client zazi_app headless xaudio
     ${CMAKE_DL_LIBS})
