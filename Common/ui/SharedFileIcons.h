#pragma once
// The one file icon provider of the process. A QFileIconProvider made for each
// lookup leaves its own state behind in Qt's icon caches, so windows that show a
// document's icon on every refresh ask this one instead. Main thread only.

class QFileIconProvider;

/// The process-wide provider; made on first use and kept until exit.
const QFileIconProvider &sharedFileIconProvider();
