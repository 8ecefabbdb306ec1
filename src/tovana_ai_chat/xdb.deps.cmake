list(APPEND TOVANA_AI_CHAT_DEPS xdb zazi_app)
