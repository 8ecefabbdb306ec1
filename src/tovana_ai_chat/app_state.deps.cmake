list(APPEND TOVANA_AI_CHAT_DEPS zazi geometry xjson zizurez xdirs)
