# The settings window's views over the kit.
list(APPEND TOVANA_AI_CHAT_DEPS tovana_ui title_bar headless radix_themes tabler_icons xapp)
