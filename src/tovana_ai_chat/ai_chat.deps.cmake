# The chat window's views: the kit, the title bar, the icon sets.
list(APPEND TOVANA_AI_CHAT_DEPS tovana_ui ai_ui title_bar tabler_icons ai_icons radix_themes headless zazi_elements zazi_window)
list(APPEND TOVANA_AI_CHAT_TEST_DEPS syntax_fonts vendor_server)
