#pragma once

#include "support/FakeEditorCommandsHost.h"

namespace editortest {

using CommandsHost = testsupport::FakeEditorCommandsHost;

} // namespace editortest
