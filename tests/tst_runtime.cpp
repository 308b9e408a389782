#include "support.h"
class tst_Runtime : public QObject { Q_OBJECT private slots: void placeholder() { QVERIFY(true); } };
QTEST_MAIN(tst_Runtime)
#include "tst_runtime.moc"
