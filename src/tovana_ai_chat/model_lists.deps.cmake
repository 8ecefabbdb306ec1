list(APPEND TOVANA_AI_CHAT_DEPS ai xruntime zazi_app)
