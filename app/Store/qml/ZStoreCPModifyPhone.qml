import QtQuick 2.5
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The change of the account's phone number; the code goes by text message to the new number.
ZStoreCPModifyBinding {
    kind: "phone"
    title: "修改绑定手机"
    valueLabel: "输入新手机号："
    sendText: "发送验证短信"
    formatMessage: "手机格式不正确"
    takenMessage: "该手机已经被绑定"
    resendMessage: "1分钟后可重新发送"
    resendInterval: 60000
    deliveredCode: StatusCodeFunc.statusCode.requestPhoneTokenSuccess
    takenCode: StatusCodeFunc.statusCode.repeatPhone
    successCode: StatusCodeFunc.statusCode.modifyPhoneSuccess
}
