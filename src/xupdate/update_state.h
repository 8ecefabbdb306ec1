#pragma once
// The observable state of the updater, an entity created by the application state and read by the
// interface; only the update manager writes it, always notifying.
#include "xapp/app_release.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "xupdate/semver.h"
#include "xupdate/update_status.h"

namespace xupdate {

struct UpdateState {
  xstd::SharedString app_id;
  xstd::SharedString app_name;
  UpdateStatus status = UpdateStatus::idle();
  SemVer app_version;
  xapp::AppChannel app_channel = xapp::AppChannel::STABLE;
};

}  // namespace xupdate

XSTD_TYPE_NAME(xupdate::UpdateState, "xupdate::update_state::UpdateState");
