list(APPEND TOVANA_AI_CHAT_DEPS icon_assets ai_icons tabler_icons radix_icons zazi_text syntax)
