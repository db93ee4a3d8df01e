import QtQuick 2.5
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The change of the account's e-mail address; the code goes by mail to the new address.
ZStoreCPModifyBinding {
    kind: "mail"
    title: "修改绑定邮箱"
    valueLabel: "输入新邮箱："
    sendText: "发送验证邮件"
    formatMessage: "邮箱格式不正确"
    takenMessage: "该邮箱已经被绑定"
    resendMessage: "5分钟后可重新发送"
    resendInterval: 300000
    deliveredCode: StatusCodeFunc.statusCode.modifyEMailTokenSuccess
    takenCode: StatusCodeFunc.statusCode.repeatEMail
    successCode: StatusCodeFunc.statusCode.modifyEMailSuccess
}
