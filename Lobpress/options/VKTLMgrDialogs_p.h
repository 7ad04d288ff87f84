#pragma once
// Keys of the rule engine's dialog texts in the "UI" strings table, shared by the
// rules (button titles) and the message composition (VKTLMgrDialogs.cpp).

#include <QString>

namespace vktltext {

inline const QString kYes = QStringLiteral("Yes");
inline const QString kNo = QStringLiteral("No");
inline const QString kOK = QStringLiteral("OK");

} // namespace vktltext
