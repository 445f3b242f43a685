#pragma once
// The report engine in one include: layout model, data sources, engine, paint path,
// preview widget, built-report files and exports (docs/report.md).
#include "core/report/data/data_source.h"
#include "core/report/export/exporter.h"
#include "core/report/layout/engine.h"
#include "core/report/model/built_report.h"
#include "core/report/model/error.h"
#include "core/report/model/layout.h"
#include "core/report/model/value.h"
#include "core/report/preview/preview_widget.h"
#include "core/report/render/render.h"
#include "core/report/store/report_file.h"
