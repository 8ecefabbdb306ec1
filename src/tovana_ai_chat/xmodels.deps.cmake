# The models: the entity value types and their pure operations, which the views use without the
# engine. Their own target, so that nothing of the engine or the store can creep in.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
tovana_library(tovana_ai_chat_models DIRS xmodels DEPS ai zazi_app headless_async xcommonmark xfuzzy xstd xlog PkgConfig::RE2)
list(APPEND TOVANA_AI_CHAT_DEPS tovana_ai_chat_models)
