list(APPEND TOVANA_AI_CHAT_DEPS zazi_app geometry xjson zizurez xdirs ai xapp xupdate xkeychain xruntime http_client network_http_client)
