#include "support.h"
class tst_Mainform : public QObject { Q_OBJECT private slots: void placeholder() { QVERIFY(true); } };
QTEST_MAIN(tst_Mainform)
#include "tst_mainform.moc"
