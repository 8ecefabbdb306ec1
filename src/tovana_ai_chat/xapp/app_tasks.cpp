#include "tovana_ai_chat/xapp/app_tasks.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<void> nothing_to_wait_for() { co_return; }

}  // namespace

void drop_app_tasks(zazi::App& app) {
  if (!app.has_global<AppTasks>()) return;
  // Moved out first: a task's drop may reach the App again.
  std::vector<zazi::Task<void>> dropped = std::move(app.global_or_default<AppTasks>().tasks);
}

void drop_app_tasks_on_quit(zazi::App& app) {
  app.on_app_quit([](zazi::App& a) {
       drop_app_tasks(a);
       return nothing_to_wait_for();
     }).detach();
}

}  // namespace tovana_ai_chat
