list(APPEND TOVANA_AI_CHAT_DEPS xfuzzy xkeychain http_client ai xdb zazi_app)
